#pragma once
// How the runner answers the outside stand-ins that wait for a person (the
// photo editor, the social apps' sign-in, WeChat, the mail and SMS
// composers), so no flow waits for ever: each answers by itself a moment
// after it is asked, as its default or as `--answer NAME=CHOICE` says.
//
//   photo-editor   unchanged (default) | cancel | wait
//   weibo, tencent-weibo, qq
//                  authorise (default) | cancel | fail | wait
//   wechat         success (default) | cancel | fail | wait   (shares and payments)
//   mail           sent (default) | saved | cancelled | failed | wait
//   sms            sent (default) | cancelled | failed | wait
//
// "wait" leaves the stand-in waiting, as a person who never answers.
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Error.h"

namespace runner {

// Seconds between a stand-in being asked and its answer.
inline constexpr double kAnswerSeconds = 0.5;

// An error naming the mistake when NAME or CHOICE is not one of the above.
core::Status checkAnswer(const std::string& name, const std::string& choice);
// The defaults, then each choice in order (checked ones). Main loop only.
void applyAnswers(const std::vector<std::pair<std::string, std::string>>& choices);
// The names and choices, one line each, for the usage text.
std::string answersUsage();

}  // namespace runner
