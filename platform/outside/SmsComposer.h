#pragma once
// The text-message composer stand-in, like the mail composer: filled in and
// presented by the app, finished by a test or the runner; the delegate hears
// the result on the main loop a turn later. Main loop only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace outside {

enum class MessageComposeResult { Cancelled = 0, Sent = 1, Failed = 2 };

class SmsComposer;

class MessageComposeDelegate {
public:
    virtual ~MessageComposeDelegate() = default;
    virtual void messageComposeViewControllerDidFinish(SmsComposer& composer, MessageComposeResult result) = 0;
};

class SmsComposer : public std::enable_shared_from_this<SmsComposer> {
public:
    static bool canSendText();
    static void setCanSendText(bool can);  // default true
    // Every composer presented later finishes so by itself, that many
    // seconds after it appears, unless dismissed first (nullopt: it waits).
    static void setAutoResult(std::optional<MessageComposeResult> result, double afterSeconds = 0);
    static std::shared_ptr<SmsComposer> create() { return std::make_shared<SmsComposer>(); }

    std::weak_ptr<MessageComposeDelegate> messageComposeDelegate;
    std::string body;
    std::vector<std::string> recipients;

    void present();
    void dismiss();
    bool isPresented() const { return presented_; }
    void finish(MessageComposeResult result);
    static std::vector<std::shared_ptr<SmsComposer>> presentedComposers();
    static std::shared_ptr<SmsComposer> lastPresented();

    SmsComposer() = default;

private:
    bool presented_ = false;
};

}  // namespace outside
