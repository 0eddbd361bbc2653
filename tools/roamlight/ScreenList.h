#pragma once
// The screens the runner opens by name (--open) and what --list prints.
//
// A screen --open takes is a registered class that derives from one of the
// app's two screen bases and makes itself by name. Anything else the class
// registry knows (a base class, a navigation controller, a toolkit class, a
// dialog, a cell, a view) is named for what it is, so a script writer learns
// why it does not open.
//
// The classes must be registered (shell::wireApp()); nothing is made to
// answer. Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ClassRegistry.h"

namespace runner {

struct ScreenEntry {
    std::string name;
    // The keys --set hands it, without those every screen of its base takes.
    std::vector<ui::ClassRegistry::KeyInfo> keys;
};

// Every screen --open takes, by name.
std::vector<ScreenEntry> openableScreens();
// What --list prints: one screen a line with its own keys, then the keys
// every screen of each base takes.
std::string screenList();
// nullopt when --open takes `name`; else a sentence saying what it is.
std::optional<std::string> whyNotOpenable(const std::string& name);

}  // namespace runner
