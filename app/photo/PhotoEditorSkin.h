#pragma once
// The photo editor in the app's look. From system 7.0 on, every editor
// screen hides the status bar when it appears (faded when the appearance is
// animated) and the editor's content-pack cells are dark grey; on earlier
// systems the editor keeps its own look. The app calls
// ZQViewControllerSkin::initialize before it first makes an editor (any
// number of times: it installs once per process) and the launch sequence
// calls ZQEffectContentPackUnifiedSelectionViewCellSkin::setup on the phone.
//
// Main loop only.

namespace outside {
class PhotoEditor;
}

namespace ZQViewControllerSkin {

void initialize();
// The step each editor screen runs after its own appearance.
void rl_viewWillAppear(outside::PhotoEditor& editor, bool animated);
// Editor screens keep the status bar hidden where screens decide it themselves.
inline bool prefersStatusBarHidden() { return true; }

}  // namespace ZQViewControllerSkin

namespace ZQEffectContentPackUnifiedSelectionViewCellSkin {

void setup();

}  // namespace ZQEffectContentPackUnifiedSelectionViewCellSkin
