// The waypoint editor's photo sheet: a camera photo sets its date,
// metadata and album mark before the photo editor opens and keeps them when
// the editor is cancelled (nothing typed is lost); the edited photo becomes
// the waypoint's; removing it brings the text placeholder back.
#include "platform/core/Bundle.h"
#include "platform/media/Camera.h"
#include "platform/outside/PhotoEditor.h"
#include "platform/ui/ActionSheet.h"
#include "tests/app/trip/WaypointEditorTestSupport.h"

using namespace wptest;

namespace {

class WaypointEditorPhotoTest : public WaypointEditorTest {
protected:
    // The photo sheet's button with this title, then the picker's shutter.
    std::shared_ptr<outside::PhotoEditor> shootThroughTheSheet() {
        media::Camera::setAvailable(true);
        media::Camera::setNextPhoto(gfx::Image::fromColor({0.8, 0.3, 0.2, 1}, 64, 48),
                                    Json{{"{Exif}", {{"DateTimeOriginal", "2023:05:01 10:20:30"}}}});
        editor->doPhoto();
        auto sheets = ui::ActionSheet::visibleSheets();
        if (sheets.empty()) return nullptr;
        sheets.back()->tapButtonWithTitle(core::localized("TAKE_PHOTO"));
        rltest::advance(1);
        auto picker = editor->imagePickerController;
        if (!picker || !picker->takePicture()) return nullptr;
        rltest::runUntil([] { return !outside::PhotoEditor::presentedEditors().empty(); });
        auto editors = outside::PhotoEditor::presentedEditors();
        return editors.empty() ? nullptr : editors.back();
    }
};

TEST_F(WaypointEditorPhotoTest, ACancelledPhotoEditorKeepsTheTextAndTheCameraMarks) {
    auto w = storedText("Typed before the photo");
    addToTrip(w);
    open(w);
    editor->textView->setText("Typed before the photo, and more");
    auto photoEditor = shootThroughTheSheet();
    ASSERT_TRUE(photoEditor);
    EXPECT_EQ(photoEditor->startingTool(), "effects");
    EXPECT_TRUE(editor->needSavePhotoToAlbum);
    EXPECT_TRUE(editor->photoMetadata.has_value());
    EXPECT_TRUE(editor->waypointDateChanged);
    photoEditor->cancel();
    rltest::advance(1);
    EXPECT_FALSE(editor->_waypointPhoto) << "no photo without the editor's result";
    EXPECT_EQ(editor->textView->text(), "Typed before the photo, and more");
    EXPECT_TRUE(editor->needSavePhotoToAlbum) << "the camera's marks stay";
}

TEST_F(WaypointEditorPhotoTest, TheEditedPhotoBecomesTheWaypointsAndCanBeRemovedAgain) {
    open(nullptr);
    editor->fastMode = false;
    auto photoEditor = shootThroughTheSheet();
    ASSERT_TRUE(photoEditor);
    photoEditor->finishWith(gfx::Image::fromColor({0.1, 0.2, 0.9, 1}, 80, 60));
    ASSERT_TRUE(rltest::runUntil([&] { return editor->_waypointPhoto.has_value(); }));
    EXPECT_TRUE(editor->hasPhoto);
    EXPECT_TRUE(editor->_waypoint->imageUpdate);
    EXPECT_EQ(editor->_waypointPhoto->width(), 80);
    EXPECT_EQ(editor->textView->text(), core::localized("ADD_DESCRIPTION")) << "a photo asks for a description";

    editor->photo_doDeleteSinglePhoto();
    EXPECT_FALSE(editor->_waypointPhoto);
    EXPECT_FALSE(editor->hasPhoto);
    EXPECT_FALSE(editor->photoMetadata);
    EXPECT_EQ(editor->textView->text(), core::localized("ADD_TEXT"));
}

}  // namespace
