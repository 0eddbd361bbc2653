#pragma once
// A recogniser that sees the taps that begin in its view and takes none of
// them: it never recognises, runs beside every other recogniser, and the
// view, control or row under the finger answers the tap as ever. Once that
// answer is given (on the loop's next turn), a finger lifted near where it
// came down is told to `onTap` with the view the tap reached. Drags,
// pinches and taps of two fingers are no taps. For views that end what is
// being typed when the finger goes elsewhere, without swallowing the tap
// (DismissKeyboardView, the price field). Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/GestureRecognizer.h"

class TapWatcher : public ui::GestureRecognizer, public ui::GestureRecognizerDelegate {
public:
    using TapBlock = std::function<void(const std::shared_ptr<ui::View>& touched)>;
    // How far a finger may wander and still tap.
    static constexpr double kSlop = 10;

    // Made with create(): it is its own delegate.
    explicit TapWatcher(TapBlock onTap);
    static std::shared_ptr<TapWatcher> create(TapBlock onTap);
    std::string className() const override { return "TapWatcher"; }

    void touchesBegan(const std::vector<ui::Touch>& touches) override;
    void touchesMoved(const std::vector<ui::Touch>& touches) override;
    void touchesEnded(const std::vector<ui::Touch>& touches) override;
    void reset() override;
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer& recognizer,
                                                                            ui::GestureRecognizer& other) override;

private:
    TapBlock onTap_;
    std::weak_ptr<ui::View> touched_;
    ui::Point start_;
};
