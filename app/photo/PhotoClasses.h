#pragma once
// Registers the photo views and screens in the class registry under their
// class names, so nibs and scenes built in code, cells and the runner
// (--open CLASS) make them by name. Repeating it changes nothing. The
// picker made by name ("PIKImagePickerController") reads the device's
// photo library and has no delegate until its opener sets one; the photo
// browser made by name ("GVPhotoBrowser") shows a trip fetched from the API.
void registerPhotoClasses();
