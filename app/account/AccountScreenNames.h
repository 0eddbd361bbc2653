#pragma once
// Class-registry names of the screens the account screens open: the
// social networks' web sign-in (key "snsName": "sina",
// "tencent" or "qq") and the in-app browser (key "url"). A name that is not
// registered opens nothing and is logged.
inline constexpr const char* kWebSignInScreenName = "OstraOauthLoginViewController";
inline constexpr const char* kWebScreenName = "RLWebViewController";
