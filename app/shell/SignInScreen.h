#pragma once
// What the phone's sign-in and sign-up screens are: while one is up the user
// is signing in already, so the app's own sign-up question is not asked
// (shell::signInOnScreen).
class SignInScreen {
public:
    virtual ~SignInScreen() = default;
};
