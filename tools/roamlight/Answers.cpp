#include "tools/roamlight/Answers.h"

#include <functional>
#include <optional>

#include "platform/core/ThreadCheck.h"
#include "platform/outside/MailComposer.h"
#include "platform/outside/PhotoEditor.h"
#include "platform/outside/QQ.h"
#include "platform/outside/SinaWeibo.h"
#include "platform/outside/SmsComposer.h"
#include "platform/outside/TencentWeibo.h"
#include "platform/outside/WeChat.h"

namespace runner {

namespace {

// One stand-in: its choices, the default first, and how a choice is set.
struct AnswerSetting {
    const char* name;
    // Must not be empty, as applyAnswers takes the front one without a test. The order also shows
    // in the usage text and in error messages.
    std::vector<std::string> choices;
    // Does not check its argument: in the table below, text that matches no choice has the same
    // effect as "wait".
    std::function<void(const std::string& choice)> apply;
};

outside::AutoSignOn signOnAnswer(const std::string& choice) {
    if (choice == "authorise") return outside::AutoSignOn::Authorise;
    if (choice == "cancel") return outside::AutoSignOn::Cancel;
    if (choice == "fail") return outside::AutoSignOn::Fail;
    // "wait" has no line of its own and ends here, with any other text not matched above.
    return outside::AutoSignOn::None;
}

const std::vector<AnswerSetting>& answerSettings() {
    using outside::MailComposeResult;
    using outside::MessageComposeResult;
    // Built on the first call and unchanged after, so the pointers settingNamed gives out stay
    // valid while the program runs.
    static const std::vector<AnswerSetting> settings = {
        {"photo-editor", {"unchanged", "cancel", "wait"},
         [](const std::string& c) {
             using Auto = outside::PhotoEditor::AutoAnswer;
             outside::PhotoEditor::setAutoAnswer(c == "unchanged" ? Auto::Unchanged
                                                 : c == "cancel"  ? Auto::Cancel
                                                                  : Auto::None,
                                                 kAnswerSeconds);
         }},
        {"weibo", {"authorise", "cancel", "fail", "wait"},
         [](const std::string& c) { outside::WeiboApp::setAutoAnswer(signOnAnswer(c), kAnswerSeconds); }},
        {"tencent-weibo", {"authorise", "cancel", "fail", "wait"},
         [](const std::string& c) { outside::TencentWeiboApp::setAutoAnswer(signOnAnswer(c), kAnswerSeconds); }},
        {"qq", {"authorise", "cancel", "fail", "wait"},
         [](const std::string& c) { outside::QQApp::setAutoAnswer(signOnAnswer(c), kAnswerSeconds); }},
        {"wechat", {"success", "cancel", "fail", "wait"},
         [](const std::string& c) {
             // An optional keeps "wait", which leaves it empty, apart from every real code,
             // success included.
             std::optional<int> code;
             if (c == "success") code = outside::WXSuccess;
             if (c == "cancel") code = outside::WXErrCodeUserCancel;
             if (c == "fail") code = outside::WXErrCodeCommon;
             outside::WeChatApp::setAutoAnswer(code, kAnswerSeconds);
         }},
        {"mail", {"sent", "saved", "cancelled", "failed", "wait"},
         [](const std::string& c) {
             // Stays empty for "wait", so that no result is passed on; the SMS entry below works
             // in the same way.
             std::optional<MailComposeResult> result;
             if (c == "sent") result = MailComposeResult::Sent;
             if (c == "saved") result = MailComposeResult::Saved;
             if (c == "cancelled") result = MailComposeResult::Cancelled;
             if (c == "failed") result = MailComposeResult::Failed;
             outside::MailComposer::setAutoResult(result, kAnswerSeconds);
         }},
        {"sms", {"sent", "cancelled", "failed", "wait"},
         [](const std::string& c) {
             std::optional<MessageComposeResult> result;
             if (c == "sent") result = MessageComposeResult::Sent;
             if (c == "cancelled") result = MessageComposeResult::Cancelled;
             if (c == "failed") result = MessageComposeResult::Failed;
             outside::SmsComposer::setAutoResult(result, kAnswerSeconds);
         }},
    };
    return settings;
}

// Gives null for an unknown name, which checkAnswer turns into an error and applyAnswers passes
// over.
const AnswerSetting* settingNamed(const std::string& name) {
    for (const auto& setting : answerSettings())
        if (name == setting.name) return &setting;
    return nullptr;
}

std::string joined(const std::vector<std::string>& words, const char* between) {
    std::string out;
    // The separator goes before each word once there is text, so none trails: "sent" and "saved"
    // with ", " give "sent, saved".
    for (const auto& word : words) out += (out.empty() ? "" : between) + word;
    return out;
}

}  // namespace

core::Status checkAnswer(const std::string& name, const std::string& choice) {
    const AnswerSetting* setting = settingNamed(name);
    if (!setting) {
        std::vector<std::string> names;
        for (const auto& s : answerSettings()) names.emplace_back(s.name);
        return core::Error("runner", 2, "--answer: no stand-in " + name + " (" + joined(names, ", ") + ")");
    }
    for (const auto& known : setting->choices)
        if (known == choice) return {};
    return core::Error("runner", 2,
                       "--answer: " + name + " answers " + joined(setting->choices, ", ") + ", not " + choice);
}

void applyAnswers(const std::vector<std::pair<std::string, std::string>>& choices) {
    RL_ASSERT_MAIN_THREAD();
    // The defaults are set first, so that nothing is left over from an earlier call: after
    // "mail=failed", a call that names only "qq" puts mail back to "sent".
    for (const auto& setting : answerSettings()) setting.apply(setting.choices.front());
    // Pairs are applied in order, so the last one wins when a name is given twice.
    for (const auto& [name, choice] : choices)
        if (const AnswerSetting* setting = settingNamed(name)) setting->apply(choice);
}

std::string answersUsage() {
    std::string out;
    for (const auto& setting : answerSettings())
        out += "  " + std::string(setting.name) + "=" + joined(setting.choices, "|") + "\n";
    return out;
}

}  // namespace runner
