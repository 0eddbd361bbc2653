#pragma once
// The app's keys with outside services and the URL schemes those services
// answer on (configuration values of this build).

// Crash reporter and analytics.
inline constexpr const char* kOstraCrashReporterAPIKey = "5e0a7d93b2c84f16a0d7e3b9c5f2a8d1046b9e7c";
inline constexpr const char* kOstraAnalyticsAppKey = "7D2B9F04E1A6C8530B7E4F92D6A1C38E";
inline constexpr const char* kOstraAnalyticsChannelPhone = "AppStore_iphone";
inline constexpr const char* kOstraAnalyticsChannelPad = "AppStore_ipad";

// Social apps: the ids the app registers and the schemes they call back on.
inline constexpr const char* kOstraWeChatAppId = "wx3f9a1c7e5b2d8064";
inline constexpr const char* kOstraTencentWeiboAppKey = "563907248";
inline constexpr const char* kOstraSinaWeiboAppKey = "476392058";
inline constexpr const char* kOstraQQAppId = "101027413";
inline constexpr const char* kOstraSinaWeiboAppSecret = "8c1f4e6a2b9d07c35e8a1f6b4d2c9e07";
inline constexpr const char* kOstraTencentWeiboAppSecret = "3e7b1d9a5c2f48e06b9d3a7c1e5f2b84";
inline constexpr const char* kOstraTencentWeiboScheme = "wb563907248";
inline constexpr const char* kOstraSinaWeiboScheme = "sinaweibosso.476392058";
inline constexpr const char* kOstraQQScheme = "tencent101027413";
// The app's own links ("roamlight://host/...").
inline constexpr const char* kOstraURLScheme = "roamlight";
