/*
 * Runs the life of a presented photo editor against one shared PhotoEditorState. present() lists
 * the editor, runs the appearance steps and then applies the automatic answer, if one is set.
 * Answers by hand and automatic ones both go through finishWith() or cancel(), which queue the
 * delegate call on the main loop. Neither removes the editor from the list; dismiss() does that.
 */
#include "platform/outside/PhotoEditor.h"

#include <algorithm>
#include <tuple>

#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/outside/StandInState.h"

namespace outside {

namespace {
struct PhotoEditorState {
    bool loading = false;
    std::vector<std::string> tools;
    PhotoEditor::AutoAnswer autoAnswer = PhotoEditor::AutoAnswer::None;
    double autoAnswerAfter = 0;
    std::vector<std::shared_ptr<PhotoEditor>> shown;
    // Outlives dismissal: it holds the last presented editor until the next present() replaces it.
    std::shared_ptr<PhotoEditor> last;
    std::vector<PhotoEditor::AppearanceStep> appearance;
    std::optional<gfx::Color> packCellBackground;
};
}  // namespace

PhotoEditor::PhotoEditor(gfx::Image image, std::string startingTool)
    : image_(std::move(image)), startingTool_(std::move(startingTool)) {}

void PhotoEditor::beginLoadingResources() { detail::withState<PhotoEditorState>([](PhotoEditorState& s) { s.loading = true; }); }
bool PhotoEditor::resourcesLoading() { return detail::withState<PhotoEditorState>([](PhotoEditorState& s) { return s.loading; }); }
void PhotoEditor::setToolOrder(std::vector<std::string> tools) { detail::withState<PhotoEditorState>([&](PhotoEditorState& s) { s.tools = std::move(tools); }); }
std::vector<std::string> PhotoEditor::toolOrder() { return detail::withState<PhotoEditorState>([](PhotoEditorState& s) { return s.tools; }); }
void PhotoEditor::setAutoAnswer(AutoAnswer answer, double afterSeconds) {
    detail::withState<PhotoEditorState>([&](PhotoEditorState& s) {
        s.autoAnswer = answer;
        s.autoAnswerAfter = afterSeconds;
    });
}

// Editors must be owned by a shared_ptr, because present(), dismiss(), finishWith() and cancel()
// call shared_from_this().
std::shared_ptr<PhotoEditor> PhotoEditor::create(gfx::Image image, std::string startingTool) {
    return std::make_shared<PhotoEditor>(std::move(image), std::move(startingTool));
}

void PhotoEditor::addAppearanceStep(AppearanceStep step) {
    // An empty step is dropped here, since calling an empty std::function in present() would
    // throw. It does not count in appearanceStepCount() either.
    if (step) detail::withState<PhotoEditorState>([&](PhotoEditorState& s) { s.appearance.push_back(std::move(step)); });
}
size_t PhotoEditor::appearanceStepCount() {
    return detail::withState<PhotoEditorState>([](PhotoEditorState& s) { return s.appearance.size(); });
}
void PhotoEditor::setPackCellBackgroundColor(std::optional<gfx::Color> color) {
    detail::withState<PhotoEditorState>([&](PhotoEditorState& s) { s.packCellBackground = color; });
}
std::optional<gfx::Color> PhotoEditor::packCellBackgroundColor() {
    return detail::withState<PhotoEditorState>([](PhotoEditorState& s) { return s.packCellBackground; });
}

void PhotoEditor::present() {
    RL_ASSERT_MAIN_THREAD();
    presented_ = true;
    auto self = shared_from_this();
    // Settings and steps are copied out, and the steps run after withState returns. A step may
    // therefore add another one without disturbing the loop below; the new step first runs at the
    // next presentation.
    auto [answer, after, steps] = detail::withState<PhotoEditorState>([&](PhotoEditorState& s) {
        s.shown.push_back(self);
        s.last = self;
        return std::make_tuple(s.autoAnswer, s.autoAnswerAfter, s.appearance);
    });
    // The editor's own appearance has nothing to do here; the added steps follow it.
    for (const auto& step : steps) step(*this, true);
    if (answer == AutoAnswer::None) return;
    // Copies the answer by value, because the delayed call runs after present() has returned.
    auto finish = [answer = answer](PhotoEditor& editor) {
        if (answer == AutoAnswer::Unchanged) editor.finishUnchanged();
        else editor.cancel();
    };
    // With a delay of 0 or less the answer is given before present() returns, yet the delegate
    // still hears it later, as finishWith() and cancel() queue their calls.
    if (after <= 0) return finish(*this);
    std::weak_ptr<PhotoEditor> weak = self;
    // With a delay of 2, an editor dismissed after 1 second gets no answer: the presented flag is
    // checked when the timer fires, not when it is set.
    core::dispatchAfter(after, [weak, finish] {
        if (auto editor = weak.lock(); editor && editor->isPresented()) finish(*editor);
    });
}

void PhotoEditor::dismiss() {
    RL_ASSERT_MAIN_THREAD();
    presented_ = false;
    auto self = shared_from_this();
    // Takes out all entries for this editor, including repeats from a second present().
    detail::withState<PhotoEditorState>([&](PhotoEditorState& s) { s.shown.erase(std::remove(s.shown.begin(), s.shown.end(), self), s.shown.end()); });
}

void PhotoEditor::finishWith(const gfx::Image& edited) {
    RL_ASSERT_MAIN_THREAD();
    auto self = shared_from_this();
    // The picture is captured by value because the caller's reference may be gone when the queued
    // call runs. The strong self keeps the editor valid for the delegate.
    core::dispatchMain([self, edited] {
        if (auto d = self->delegate.lock()) d->photoEditorFinishedWithImage(*self, edited);
    });
}

void PhotoEditor::cancel() {
    RL_ASSERT_MAIN_THREAD();
    auto self = shared_from_this();
    core::dispatchMain([self] {
        if (auto d = self->delegate.lock()) d->photoEditorCanceled(*self);
    });
}

std::vector<std::shared_ptr<PhotoEditor>> PhotoEditor::presentedEditors() {
    return detail::withState<PhotoEditorState>([](PhotoEditorState& s) { return s.shown; });
}

std::shared_ptr<PhotoEditor> PhotoEditor::lastPresented() { return detail::withState<PhotoEditorState>([](PhotoEditorState& s) { return s.last; }); }

}  // namespace outside
