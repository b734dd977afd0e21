// The setup dialog's procedure and where it reads the display modes from.
// druxSetupDialog itself is declared with the display globals in
// drux_window.h.
#pragma once
#include "plat_dialog.h"
#include "plat_window.h"

// Handles initialisation (fills both lists, ticks "Fullscreen", leaves
// "Full quality" clear), "Run" (sets druxFullscreen, druxFullQuality,
// druxDisplayMode, druxAspect, druxAspectFactor; result 1) and "Exit"
// (result 0); other commands are ignored.
int druxSetupDialogProc(PlatDialog *dialog, PlatDialogEvent event, int controlId);

// Source of the mode list: platEnumDisplayMode; tests put a fixed table here.
extern int (*druxDialogEnumMode)(int index, PlatDisplayMode *mode);

// Whether a mode goes into the list: at least 32 bits per pixel, and
// 640-1920 x 360-1080 unless anySize (the developer override) is set.
int druxDialogModeListed(const PlatDisplayMode *mode, int anySize);
