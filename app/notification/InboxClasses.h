#pragma once
// Registers the notification screens by class name (the inbox, the history,
// one user's inbox) with their nibs and the rows' nibs. Main loop only;
// registering again changes nothing.
void registerInboxClasses();
