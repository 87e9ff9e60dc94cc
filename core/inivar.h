#pragma once

// The main settings file ".\system\kessa.ini".
void readMainSettings();
void writeMainSettings();
