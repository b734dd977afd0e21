// Capability checks and extension entry points.
#pragma once

// 1 when name is a whole word of the GL extension string.
int druxHasExtension(const char *name);
// The same on a given space-separated list (never read past its end).
int druxHasExtensionIn(const char *list, const char *name);
void *druxGetProc(const char *name);

void druxInitExtensions(void);     // checks 1-10 (the set-up then opens the final window)
void druxInitFBO(void);            // checks 11-14
void druxInitGLSL(void);           // check 15
void druxCheckAlpha(void);         // check 16
void druxInitPointSprites(void);   // check 17
void druxInitVBO(void);            // check 18
void druxInitFloatTextures(void);  // check 19

// Fetches every entry point without checks (tests on a known context).
void druxFetchAllProcs(void);
