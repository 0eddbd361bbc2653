#pragma once
// Registers the place screens and views by class name: the tips of a place
// and the tip editor, the point-of-interest page, its reviews, the review
// editor and the place map (scenes of "RLDestinationStoryboard"), the been-here
// and want-to-go users of a place, a user's want-to-go places, and the rows
// and views other lists and interface files make by name (the nearby grid
// cells among them). Idempotent; main
// loop only.
void registerPlaceClasses();
