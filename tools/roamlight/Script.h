#pragma once
// The runner's script language, one command per line:
//   tap "label"        the view with that accessibility label or text (the
//                      blanks around a text aside), else
//                      the link or button of a web page showing that text
//   tap 0/2/1          the view at that path of subview indexes from the key
//                      window ("@1:0/2" from the second window, back to front)
//   type "text"        typed into the field that has the keyboard
//   clear              empties the field that has the keyboard, as holding
//                      the delete key would
//   swipe left|right|up|down   a quick stroke across the screen's centre
//                      (a list there scrolls); with a quoted label, a view
//                      path or a point after it, a finger put down there
//                      strokes that way (swipe left "label" opens a
//                      list row's delete button)
//   key return         the keyboard's Return key on the field that has the
//                      keyboard (a search field searches)
//   key delete|home|end|left|right   the keyboard's delete key (the
//                      character before the caret) and its caret keys
//   longpress "label"  a finger held on the view's centre (also a path or a
//                      point of the screen, "120,300")
//   drag FROM TO       a finger put down on FROM, held a moment, moved to TO
//                      and lifted; each a quoted label, a view path or a
//                      point of the screen ("120,300")
//   pinch in|out       two fingers closing or spreading about the screen's
//                      centre, or about the view or point named after it
//   wait 1.5           seconds
//   wait "label"       until a view with that label or text, or a page's link
//                      or button with that text, shows (10 s at most)
//   tree               prints the views on screen
//   shot NAME.png      the screen as the user sees it, into the shots folder
//   check              audits the screen (ScreenCheck.h); its findings fail
//                      the run at the end of the script
//   open URL           opens an address as the app's pages do: an own link
//                      ("roamlight://...") goes to the router, a service
//                      address of a trip or user becomes one, any other opens
//                      in the in-app browser; "/path" is on the web host
//   service stop       the web service goes away: whoever started the runner
//   service start      stops it, or starts it again on the same address and
//                      data (--service-control; ServiceControl.h)
//   quit
// Blank lines and lines starting with "#" are skipped. Texts are in double
// quotes; \" and \\ stand for a quote and a backslash.
#include <string>
#include <vector>

#include "platform/core/Error.h"

namespace runner {

struct Command {
    enum class Kind { Tap, Type, Clear, Swipe, Wait, WaitFor, Tree, Shot, Open, Quit, Key, LongPress, Drag, Pinch, Check, Service };
    Kind kind = Kind::Tree;
    // Tap, LongPress, Drag, Pinch, Swipe: a label (quoted) or a path (LongPress,
    // Drag, Pinch, Swipe: or a point; Pinch, Swipe: empty for the screen's centre);
    // Type, WaitFor: the text; Key: the key; Shot: the file name; Open: the address;
    // Service: stop or start.
    std::string argument;
    // The argument is a view path, not a label; a point "x,y" (Drag).
    bool isPath = false;
    bool isPoint = false;
    // Drag: where the finger ends, read as the argument is.
    std::string to;
    bool toIsPath = false;
    bool toIsPoint = false;
    // Swipe: left, right, up or down.
    std::string direction;
    // Pinch: how far apart the fingers end, as a share of where they began.
    double scale = 1;
    double seconds = 0;
    int line = 0;
    // The line as written (for messages).
    std::string source;
};

// One line; nullopt-like empty vector for blank and comment lines. A line
// that is not a command is an error naming the line.
core::Result<std::vector<Command>> parseLine(const std::string& line, int number);
// A whole script; the first bad line stops it.
core::Result<std::vector<Command>> parseScript(const std::string& text);

}  // namespace runner
