#pragma once
// How a social app's stand-in (Weibo, Tencent Weibo, QQ) answers a sign-in
// request by itself, for runs without a person: authorise with a token of
// its own, cancel, or fail; None leaves the request for a test to answer.
namespace outside {

enum class AutoSignOn { None, Authorise, Cancel, Fail };

}  // namespace outside
