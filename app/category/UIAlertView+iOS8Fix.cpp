/*
 * Rewrites an alert's title and message through a hook that load installs only from system version
 * 8.0 on, so earlier systems keep their texts untouched.
 */
#include "app/category/UIAlertView+iOS8Fix.h"

#include "platform/core/Device.h"
#include "platform/core/Format.h"

namespace iOS8Fix {

void load() {
    if (core::Device::compareSystemVersion("8.0") >= 0) ui::AlertView::setInitializerHook(swizzled_initWithTitle);
}

void swizzled_initWithTitle(ui::AlertView::Texts& texts) {
    const bool hasTitle = texts.title && !texts.title->empty();
    const bool hasMessage = texts.message && !texts.message->empty();
    if (hasTitle) {
        if (hasMessage)
            texts.message = core::format("\n%@", *texts.message);
        else
            texts.message.reset();
    } else {
        // The copy must come before the reset, or the text would be lost.
        texts.title = texts.message;
        texts.message.reset();
    }
    // The other-button titles pass unchanged: every one of them is shown.
}

}  // namespace iOS8Fix
