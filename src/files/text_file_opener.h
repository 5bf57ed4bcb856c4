// Lets the text reader open its files through the file front, so that settings
// and table files are found in pack archives too. Safe to call more than once.
#pragma once

void InstallTextReaderFileOpener();
