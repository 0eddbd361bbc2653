#pragma once
// The mail composer stand-in. The app fills one in (subject, body,
// recipients, attachments) and presents it; nothing is sent anywhere. Tests
// and the runner find the presented composer and finish it with a result,
// which reaches the delegate on the main loop a turn later. Whether this
// device can send mail is a setting. Main loop only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Files.h"

namespace outside {

enum class MailComposeResult { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

struct MailAttachment {
    core::Data data;
    std::string mimeType;
    std::string fileName;
};

class MailComposer;

class MailComposeDelegate {
public:
    virtual ~MailComposeDelegate() = default;
    virtual void mailComposeControllerDidFinish(MailComposer& composer, MailComposeResult result,
                                                const std::optional<core::Error>& error) = 0;
};

class MailComposer : public std::enable_shared_from_this<MailComposer> {
public:
    static bool canSendMail();
    static void setCanSendMail(bool can);  // default true
    // Every composer presented later finishes so by itself, that many
    // seconds after it appears, unless dismissed first (nullopt: it waits).
    static void setAutoResult(std::optional<MailComposeResult> result, double afterSeconds = 0);
    static std::shared_ptr<MailComposer> create() { return std::make_shared<MailComposer>(); }

    std::weak_ptr<MailComposeDelegate> mailComposeDelegate;
    int tag = 0;  // the app marks what kind of share it is

    void setSubject(std::string subject) { subject_ = std::move(subject); }
    void setToRecipients(std::vector<std::string> to) { to_ = std::move(to); }
    void setCcRecipients(std::vector<std::string> cc) { cc_ = std::move(cc); }
    void setMessageBody(std::string body, bool isHTML) {
        body_ = std::move(body);
        html_ = isHTML;
    }
    void addAttachmentData(core::Data data, std::string mimeType, std::string fileName) {
        attachments_.push_back({std::move(data), std::move(mimeType), std::move(fileName)});
    }
    const std::string& subject() const { return subject_; }
    const std::vector<std::string>& toRecipients() const { return to_; }
    const std::vector<std::string>& ccRecipients() const { return cc_; }
    const std::string& messageBody() const { return body_; }
    bool isHTML() const { return html_; }
    const std::vector<MailAttachment>& attachments() const { return attachments_; }

    // The app calls these when it shows and removes the composer.
    void present();
    void dismiss();
    bool isPresented() const { return presented_; }

    // The user's choice (tests, runner): the delegate hears it a turn later.
    void finish(MailComposeResult result, std::optional<core::Error> error = std::nullopt);
    static std::vector<std::shared_ptr<MailComposer>> presentedComposers();
    static std::shared_ptr<MailComposer> lastPresented();

    MailComposer() = default;

private:
    std::string subject_, body_;
    bool html_ = false;
    std::vector<std::string> to_, cc_;
    std::vector<MailAttachment> attachments_;
    bool presented_ = false;
};

}  // namespace outside
