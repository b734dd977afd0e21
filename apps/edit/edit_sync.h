// The editing build's side of the sync editor link: the editor's cursor
// and pause drive the music clock, its saves write the track files.
#pragma once

// Where the editor is: QUENZAL_EDITOR_HOST (default 127.0.0.1, the local
// machine) and QUENZAL_EDITOR_PORT (default 1338). After the music has
// started: the tracks must be open.
void editSyncStart(void);
// Once a loop turn, with a clock in seconds.
void editSyncUpdate(double now);
void editSyncStop(void);
