#pragma once
// Assistive tools meet a combo box by its name: Qt on Linux reads a combo box's current value
// as its name, so "X field" was announced as whatever field it showed. The combo box interface
// installed here answers the name the program gave (or its label's), and gives the choice as
// the box's text: the Linux bridge carries a text (and its changes) to a screen reader, while a
// value it carries only as a number.

// Installs the interface for every QComboBox of the process; again is harmless.
void InstallComboAccessibility();
