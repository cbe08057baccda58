// What `vorhost` and `vorproject` print for --help (the whole text) and for
// a command line they cannot use (the usage lines and a pointer to --help).
#pragma once

// Holds the fixed texts that two command-line tools print, as adjacent string literals which the
// compiler joins into one array per text. Each tool has a short synopsis opening with "usage:" and
// a longer text that opens with an empty line and has no synopsis of its own, so the longer one
// reads on when it is printed after the shorter. Option names, ranges and defaults are plain prose
// here, so a change to how a tool reads its command line has to be carried over by hand.
constexpr const char VORHOST_USAGE[] =
    "usage: vorhost [--module FILE] info\n"
    "       vorhost [--module FILE] render HOSTPROJECT [--out DIR] [--video FILE.mp4] [--fields A:B] [--preview]\n"
    "                                      [--threads N] [--row-padding N] [--png-level N]\n"
    "       vorhost [--module FILE] edit HOSTPROJECT [--script FILE [--shots DIR]] [--preview-out DIR]\n"
    "       vorhost [--module FILE] delete HOSTPROJECT\n"
    "       vorhost --help\n";

// In the option list the descriptions start after 22 characters, so a new option is padded to that
// width: "  --fields A:B" has 14 characters and takes 8 spaces. Field ranges include both ends and
// two fields make one frame, so 0:49 means 50 fields or 25 frames, one second at the stated rate.
// Each line needs its own newline escape, because joined literals get nothing between them.
constexpr const char VORHOST_HELP[] =
    "\n"
    "vorhost is the host program: it loads the plug-in module and drives it as the\n"
    "video-editing host does. HOSTPROJECT is a host project (JSON, see examples/host.json).\n"
    "\n"
    "  --module FILE       load the plug-in from FILE instead of the one built beside vorhost\n"
    "\n"
    "info                  print the plug-in's tag list: each tag's name, number and value\n"
    "\n"
    "render HOSTPROJECT    render the effect: start (action 1), every field (action 3), end (action 2);\n"
    "                      progress and frames per second go to standard error\n"
    "  --out DIR           write each frame (its two fields woven) as DIR/frame_NNNNN.png and\n"
    "                      DIR/contact.png; without --out or --video nothing is kept\n"
    "  --video FILE.mp4    also write the frames as a video, through ffmpeg (Debian package ffmpeg),\n"
    "                      with the project's pixel aspect at 25 frames a second\n"
    "  --fields A:B        render fields A to B only, both ends included (field 0 is the first);\n"
    "                      an animation layer starts at its first picture on field A, so a part\n"
    "                      render does not splice into a whole one\n"
    "  --preview           render the editor's preview pictures instead of the output fields\n"
    "  --threads N         use at most N threads, 1 to 256 (default: VOR_THREADS, else all cores)\n"
    "  --row-padding N     pad every picture row the host allocates by N bytes (a multiple of 4,\n"
    "                      0 to 1024); the frames come out the same\n"
    "  --png-level N       compress the PNG frames at level N, 0 to 9 (default: OpenCV's fast\n"
    "                      setting); the pixels are the same at every level\n"
    "\n"
    "edit HOSTPROJECT      open the editor (action 4) in a desktop window; closing the window\n"
    "                      closes the editor, which saves the project file\n"
    "  --script FILE       run the editor without a window, from the steps of FILE (a JSON array;\n"
    "                      every step kind is listed at the top of hostsim/gui_script.cpp)\n"
    "  --shots DIR         write DIR/NAME.png for each \"screenshot NAME\" step of the script\n"
    "  --preview-out DIR   write every preview picture the editor plays as DIR/preview_FFFF.png\n"
    "\n"
    "delete HOSTPROJECT    remove the project file of a long effect (action 6); says what it removed\n"
    "\n"
    "help, --help, -h      print this text\n"
    "\n"
    "Exit status: 0 done, 1 the work failed (the message says why), 2 a command line vorhost\n"
    "cannot use. The stand-in's log records go to standard error, or to HOSTSIM_LOG_FILE.\n";

// Square brackets mark what may be left out and a bar separates alternatives: to-json can do
// without OUT.json, while from-json needs both names. Lines after the first are indented by seven
// spaces, the width of "usage: ", so that the commands line up.
constexpr const char VORPROJECT_USAGE[] =
    "usage: vorproject to-json PROJECTFILE [OUT.json]\n"
    "       vorproject from-json IN.json PROJECTFILE\n"
    "       vorproject archive-to-json ARCHIVE.voc|ARCHIVE.vom [OUT.json]\n"
    "       vorproject --help\n";

// to-json writes a colour in both forms and from-json wants the two to agree, so whoever edits a
// colour in that output changes both or deletes one: a colour called fill has fillRgb beside it.
// The last two digits of the colour word are alpha; the RGB form drops them for an opaque colour,
// so six digits there mean opaque.
constexpr const char VORPROJECT_HELP[] =
    "\n"
    "vorproject shows an effect's project file as readable JSON and makes a project file from\n"
    "JSON, through the plug-in's own reader and writer. Project files lie in\n"
    "ZOHOME/programs/vornimate4/prefs/ (NAME.vo4).\n"
    "\n"
    "to-json PROJECTFILE [OUT.json]\n"
    "                      write the file as JSON to OUT.json, or to standard output; the file is\n"
    "                      only read. Each colour is a colour word \"0xYYUUVVAA\" with its RGB form\n"
    "                      beside it as NAMERgb (\"#RRGGBB\", or \"#RRGGBBAA\" when not opaque)\n"
    "from-json IN.json PROJECTFILE\n"
    "                      write a project file from a description; fields left out take the\n"
    "                      defaults. A colour may be given as \"0xYYUUVVAA\", as \"#RRGGBB\" or\n"
    "                      \"#RRGGBBAA\" (converted as the host converts), or by its NAMERgb key\n"
    "                      alone; given both ways, the two must agree. A description the plug-in\n"
    "                      could not use is refused and no file is written\n"
    "archive-to-json ARCHIVE.voc|ARCHIVE.vom [OUT.json]\n"
    "                      show a composition (.voc) or movement (.vom) archive as it is stored\n"
    "help, --help, -h      print this text\n"
    "\n"
    "Exit status: 0 done, 1 the work failed (one line says why), 2 a command line vorproject\n"
    "cannot use.\n";
