#pragma once
// The photo editor stand-in (an outside component presented full screen).
// The app preloads its resources, sets the tool order once, then makes an
// editor with a photo and a starting tool ("effects") and presents it. A test
// or the runner finishes it with an edited picture, the picture unchanged,
// or a cancel; the delegate hears it on the main loop a turn later. An
// automatic answer may be set for every editor presented, at once or a
// moment after it appears (an editor dismissed meanwhile is not answered).
//
// The app may extend how the editor looks: steps added to its screens'
// appearance run, in order, after the editor's own step each time a screen
// appears (presenting is an animated appearance), and its content-pack
// selection cells take an appearance background colour. Main loop only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

namespace outside {

class PhotoEditor;

class PhotoEditorDelegate {
public:
    virtual ~PhotoEditorDelegate() = default;
    virtual void photoEditorFinishedWithImage(PhotoEditor& editor, const gfx::Image& image) = 0;
    virtual void photoEditorCanceled(PhotoEditor& editor) = 0;
};

class PhotoEditor : public std::enable_shared_from_this<PhotoEditor> {
public:
    enum class AutoAnswer { None, Unchanged, Cancel };

    static void beginLoadingResources();
    static bool resourcesLoading();
    static void setToolOrder(std::vector<std::string> tools);
    static std::vector<std::string> toolOrder();
    static void setAutoAnswer(AutoAnswer answer, double afterSeconds = 0);

    static std::shared_ptr<PhotoEditor> create(gfx::Image image, std::string startingTool = "");

    using AppearanceStep = std::function<void(PhotoEditor& editor, bool animated)>;
    static void addAppearanceStep(AppearanceStep step);
    static size_t appearanceStepCount();
    // nullopt: the cells' own colour.
    static void setPackCellBackgroundColor(std::optional<gfx::Color> color);
    static std::optional<gfx::Color> packCellBackgroundColor();

    std::weak_ptr<PhotoEditorDelegate> delegate;
    const gfx::Image& image() const { return image_; }
    const std::string& startingTool() const { return startingTool_; }

    void present();
    void dismiss();
    bool isPresented() const { return presented_; }

    void finishWith(const gfx::Image& edited);
    void finishUnchanged() { finishWith(image_); }
    void cancel();
    static std::vector<std::shared_ptr<PhotoEditor>> presentedEditors();
    static std::shared_ptr<PhotoEditor> lastPresented();

    PhotoEditor(gfx::Image image, std::string startingTool);

private:
    gfx::Image image_;
    std::string startingTool_;
    bool presented_ = false;
};

}  // namespace outside
