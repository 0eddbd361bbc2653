#pragma once
// What every screen showing a page of the service is, on the phone and the
// tablet alike: such a page asks for a sign-in itself (its sign-in command),
// so the app's own prompts leave it be (shell::webPageOnTop).
class WebPageScreen {
public:
    virtual ~WebPageScreen() = default;
};
