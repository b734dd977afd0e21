// The editing build's report over the picture: a failed shader build's
// text in the demo's font on a dark band at the top of the screen.
#pragma once

// Draws text (lower-cased, wrapped to the width, at most EDIT_REPORT_LINES
// lines) over the current target, which is the screen once the frame is
// drawn. Every GL state it touches is as before afterwards. Null or empty
// text draws nothing.
void editReportDraw(const char *text);

constexpr int EDIT_REPORT_LINES = 10;
