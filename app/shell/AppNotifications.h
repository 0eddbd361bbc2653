#pragma once
// Names the app delegate posts on the system notification centre.

// The status-bar area was tapped (object and user info empty). Paged tab
// containers and trip screens scroll their content to the top.
inline constexpr const char* V_StatusBar_Tapped_Notification = "V_StatusBar_Tapped_Notification";
// WeChat returned the result of a share: object a copy of the response
// (std::shared_ptr<outside::SendMessageToWXResp>), user info {"type": "weixin"}.
inline constexpr const char* VNOTIFICATION_SHARE_RESULT = "VNOTIFICATION_SHARE_RESULT";
