// The invitation the scroller carries across the screen. Runs of spaces are pauses timed
// to the music; their lengths (33, 33, 93, 194, 4, 51, 2, 2, 2, 44, 15) are part of the timing.
#include "scroller_text.h"

const char scrollerText[] =
    "hey sceners! quenzal invites you to the party by the sea"
    "                                 "  // 33
    "21 - 23 march 2031, the old tram hall at the harbour"
    "                                 "  // 33
    "bring your computer and friends, we bring a big screen, hot soup and too much coffee"
    "                                                                                             "  // 93
    "the compo machines are hungry"
    "                                                                                                                                                                                                  "  // 194
    "the compos are"
    "    "  // 4
    "drum roll"
    "                                                   "  // 51
    "demo, intro"
    "  "  // 2
    "music, graphics"
    "  "  // 2
    "ascii, ohp demo"
    "  "  // 2
    "and wild!"
    "                                            "  // 44
    "enter on site or remote, info at quenzal.party. made by the quenzal crew on no sleep. greets to all coders, artists, musicians, orgas and you! see you there"
    "               ";  // 15
