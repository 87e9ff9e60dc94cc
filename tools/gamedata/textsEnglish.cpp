// Every text the game looks up in its message table, in English.
#include "tools/gamedata/texts.h"

// Every text the game looks up in its message table, by where it is shown. The English text of
// each is its key; another language's list gives its own text for each key.
//
// Kept out: the mission picker's refusal ("... of the folder "world" ..."), whose double quotes
// a message list cannot carry; the game shows it as written.

namespace {

// Gathers the message keys into one list, in a fixed order, from arrays grouped by the place a
// text is shown. englishMessageKeys runs each array through append on its first call and keeps the
// result for the rest of the program. Because a text is found by its exact wording, case,
// punctuation, trailing spaces and odd spellings all belong to the key: changing one here without
// changing the text the game asks for breaks the match. A new entry needs only its line, but a new
// array also needs its own append call.
const char* const kStartUp[] = {
    "Please install Veltmoor to your hard drive",
    "Please copy Quellorn to your hard drive",
    "This CPU does not have an MMX unit.",
    "Windows is reporting ",
    "MB of system RAM.",
    "Quellorn requires at least 64MB of system RAM.",
    "If you think you have at least 64MB of system RAM",
    "then ignore this message.",
    "See README.TXT for more information.",
    "MB of free swap disk space.",
    "Quellorn runs best with at least 200MB free.",
};

// Archives that do not mount.
const char* const kArchives[] = {
    "File not found",
    "Unable to open file '%s'",
    "File is corrupt",
    "I/O Error accessing file, or file is corrupt",
    "Out of memory",
    "(Unknown error)",
    "Too many PODs already mounted",
};

// The tabs and conversion marks are part of the keys. A key is looked up with its marks still in
// it and the values go in afterwards, so "Resolution\t%dx%d" serves 640x480 and 800x600 alike, and
// a translation has to keep the same marks in the same order. The water reflection rows carry no
// mark: each setting is a whole key of its own, three in all.
const char* const kSetupDialog[] = {
    "Veltmoor(TM) Setup Options",
    "This build not ready for distribution.  Encrypt the messages first.",
    "Resolution\t%dx%d",
    "Color Depth\t%d",
    "Renderer\t%s",
    "Software",
    "Direct3D 8.1 T&L",
    "OpenGL 1.2",
    "3D Card\t(Software)",
    "3D Card\tDirectX 8.1 Not Detected",
    "3D Card\t%s",
    "Texture detail\t%s",
    "High (Slower)",
    "Normal (Faster)",
    "Bump mapping\t%s",
    "Dynamic shadows\t%s",
    "On (Slower)",
    "Off (Faster)",
    "Water reflections\tSimple (Slower)",
    "Water reflections\tComplex (Slowest)",
    "Water reflections\tOff (Fastest)",
    "Restore defaults",
    "Play",
    "Audio: %s",
};

// The title page, the acts and the difficulty.
const char* const kFrontPages[] = {
    "New",
    "Load",
    "Options",
    "Quit",
    "New Game",
    "Training",
    "Act 1 - Louisiana",
    "Act 2 - Argentina",
    "Act 3 - Germany",
    "Choose difficulty level",
    "Easy",
    "Normal",
    "Hard",
    "Warning!",
    "You will not be able to save your game",
    "@@okButtonName@@ Continue",
};

// "OK" stands here and again in kTools, so the joined list holds it twice. That does no harm,
// since the message list leaves out a key it has already seen, and each group can stay complete
// for its own pages.
const char* const kPausePages[] = {
    "Pause",
    "Skip scene",
    "Resume",
    "Restart level",
    "Save",
    "Cheats",
    "Map of Zadazar",
    "Target List",
    "Quit game?",
    "Quit game and load another game?",
    "Restart level?",
    "Yes",
    "No",
    "Game Over",
    "Continue",
    "Warning",
    "Message",
    "OK",
    "Back",
};

// Near twins are separate keys: "Save game", "Save Game" and "Save Game?" differ only in case or
// the question mark, and none of them answers for another. The "\n" in "%s\nLoad failed." is a
// real line feed inside the key, not two characters, so it has to reach the message list as one.
const char* const kSaveAndLoad[] = {
    "Load Game - Select Save Game",
    "Save Game - Select Save Game",
    "No save games found",
    "(New save game)",
    "Overwrite save game?",
    "Checking memory card...",
    "Checking saved games and unlocking levels...",
    "%s\nLoad failed.",
    "%s\nSave failed.",
    "Unable to load saved game.",
    "Save Game?",
    "Quick save",
    "Save game",
    "Don't save game",
    "Game saved.",
    "Resume game",
    "Back to pause menu",
    "Save Game",
    "Your game will be saved at the start of the current level.  Continue with save?",
    "Don't save",
    "Hard disk",
    "Loading",
    "Saving",
    "Unable to load.",
    "Error reading hard disk.",
    "Not enough free disk space.",
    "Unknown error",
};

// Case again tells keys apart: "Customize keys" and "Customize Keys" are both needed, and "Look
// up" here is not the "Look Up" of kActions. The three "Push ... for " texts end in a space that
// belongs to the key; trimming it as stray white space would make a different key.
const char* const kOptionPages[] = {
    "Control Options",
    "Sound Options",
    "Brightness",
    "Enter Cheat",
    "Controls",
    "Keyboard/mouse",
    "Gamepad",
    "Customize keys",
    "Look up/down style",
    "Aviation",
    "Mouse X sensitivity",
    "Mouse Y sensitivity",
    "Always Run",
    "Customize gamepad controls",
    "Calibrate gamepad",
    "Look up/down speed",
    "Turn left/right speed",
    "Look up/down autocenter",
    "Restore default controls",
    "Default control settings restored.",
    "Warning!\nSome Actions have been left unmapped.",
    "Your gamepad hasn't been properly calibrated.  Please calibrate your gamepad.",
    "Can't read the gamepad.  Make sure a gamepad is plugged in and try again.",
    "Customize Keys",
    "Customize Gamepad",
    "Customize Gamepad Axis",
    "Customize Gamepad Button",
    "Move forward/back",
    "Strafe left/right",
    "Turn left/right",
    "Look up/down",
    "Gamepad calibration: Step 1",
    "Move all gamepad axes in all directions, then press ENTER.",
    "Gamepad calibration: Step 2",
    "Center gamepad on all axes, then press ENTER",
    "Push a new key for ",
    "Push gamepad button for ",
    "Push gamepad axis for ",
    "Move forward",
    "Strafe right",
    "Turn right",
    "Look up",
    "Mute",
    "Effects Volume",
    "Music Volume",
    "Select Device",
    "Select sound device",
    "No sound devices.",
    "Acceleration",
    "2D",
    "3D",
    "Quality (Bits)",
    "8-bit",
    "16-bit",
    "Quality (Hz)",
    "22 Khz",
    "44 Khz",
};

// The controls' names, as the remapping pages and the icon texts show them.
const char* const kActions[] = {
    "Blade Attack",
    "Weapon Attack",
    "Center view",
    "Jump",
    "Harpoon/Bite",
    "Quick Turn",
    "Dorid Ored",
    "Normal Vision",
    "Aura Vision",
    "Extruded Vision",
    "Dilated Vision",
    "Weapon Mode Forward",
    "Weapon Mode Reverse",
    "Screen Shot",
    "Debug",
    "???",
    "Move Forward",
    "Move Backward",
    "Strafe Left",
    "Strafe Right",
    "Look Up",
    "Look Down",
    "Turn Left",
    "Turn Right",
    "Run",
    "Walk",
};

// Keys, mouse and pad bindings.
const char* const kBindings[] = {
    "(none)",
    "Mouse X-Axis",
    "Mouse Y-Axis",
    "Mouse B1",
    "Mouse B2",
    "Mouse B3",
    "MouseB1",
    "MouseB2",
    "MouseB3",
    "MouseB4",
    "MouseB5",
    "MWheel fwd",
    "MWheel back",
    "(invalid key)",
    "Button %d",
    "Axis %d",
    "D-Pad Left",
    "D-Pad Right",
    "D-Pad Up",
    "D-Pad Down",
    "ESC",
    "Mouse",
};

// A switchable cheat has one whole text for each state, such as "God mode enabled" and "God mode
// disabled", rather than one text with a slot, so a translation can word each freely. "Have a nice
// day!" and "Have a nice day" are two keys, as are the two spellings of "Enter cheat code".
const char* const kCheats[] = {
    "Enter cheat code",
    "Enter Cheat Code",
    "God mode",
    "Time factor",
    "Enemies",
    "Thawed",
    "Frozen",
    "Restore health",
    "Fill bloodlust",
    "Show weapons on body",
    "Brelly mode",
    "Gratuitous dismemberment",
    "Try again",
    "Cheat unlocked!",
    "Cheat already unlocked",
    "Game unlocked!",
    "Cheat Invalid",
    "Try again later",
    "Secret Louisiana level unlocked",
    "Level select enabled",
    "Have a nice day!",
    "Buy Quellorn today!",
    "Brelly mode enabled",
    "God mode enabled",
    "God mode disabled",
    "Have a nice day",
    "Enemies frozen",
    "Enemies thawed",
    "Gratuitous dismemberment enabled",
    "Gratuitous dismemberment disabled",
    "Health restored.",
};

// The target lists' rank titles and words, and the town map's places.
const char* const kRoster[] = {
    "High Engineer",
    "2nd Lieutenant",
    "Garrison Captain",
    "Naval Captain Kreigsmarine",
    "Major",
    "Naval Lt. Colonel",
    "Colonel",
    "Brigadier General",
    "Major General of Intelligence",
    "Infantry Colonel, a.k.a. 'Kommando'",
    "Infantry Brigadier General",
    "Death Head Leader, aka. 'The Butcheress'",
    "High Priest",
    "Supreme Commander",
    "General Officer",
    "2nd Lieutenant of Infantry",
    "Airforce 1st Lieutenant",
    "1st Lieutenant",
    "Captain",
    "Lietenant-Col., Karstjager Gruppe",
    "Lieutenant Colonel",
    "Major General",
    "Super Tank Lieutenant Gen.",
    "Senior Armed Forces Commanders",
    "High Commander",
    "(Name unknown)",
    "Target eliminated",
    "Ghetto",
    "Town Hall",
    "The Hill",
    "The Beauregard House",
    "Colonial Power",
};

// Loading, the heads-up display and the heroine's prompts.
const char* const kInGame[] = {
    "Loading...",
    "Loading common package",
    "Loading mission package",
    "Setting up actors",
    "Loading set geometry",
    "Loading script",
    "Weapon Mode: ",
    "Heaviest Guns",
    "Lightest Guns",
    "Grenades",
    "Special",
    "You need to feed.",
    "Press @@bloodragebuttonname@@ to activate Dorid Ored.",
    "Press @@weaponModeForwardButtonName@@ to pick up the %s",
    "The door is locked.",
};

// The guns' names, shown when one can be picked up.
const char* const kGuns[] = {
    "Greaser SMG",
    "Mauz 9mm Pistol",
    "Leug P08 Pistol",
    "SMP34 SMG",
    "ZZG33 SMG",
    "G33 Rifle",
    "Kaxik Mg08 MG",
    "Gun",
    "PumpShotgun",
    "Doublebarreled Shotgun",
    "FlameThrower",
    "Panzershreck",
    "MG32 MG",
    "Kennings Rifle",
    "Cole 44 Revolver",
    "Grenade",
    "W&S M1917 Revolver",
    "Blitzgewehr 32 SMG",
    "Winkesler Rifle",
    "W&S Double action revolver",
    "Deerhunter rifle",
    "Dynamite",
    "Walthurm PP Pistol",
    "Springbrook Rifle",
    "Breaning A5 Shotgun",
    "Ethica 33 Shotgun",
    "Leug P08 Artil Pistol",
    "Greaser Artil SMG",
    "SMP34 Artil SMG",
    "Bergstein MP28 SMG",
    "MG06 MG",
    "Granatewurf",
    "Panzerfaust",
    "Head",
    "M1918 GAR",
};

// The pick lists and file boxes of the tools.
const char* const kTools[] = {
    "OK",
    "Cancel",
    "No files found",
    "Directory: ",
    "Filename: ",
    "Select mission to play",
};

// Adds one group to the end of the keys. Taking the array by reference lets the compiler work out
// N from the argument, 11 for kStartUp and 7 for kArchives, so the loop below knows where the
// group ends without a count or an end marker. A plain pointer would not match this parameter.
template <size_t N>
void append(std::vector<std::string>& keys, const char* const (&group)[N]) {
    for (const char* const key : group) {
        // Copies the literal into a string of its own up to its terminating zero, so a key can't
        // hold a zero byte. Nothing is compared with the keys already there.
        keys.emplace_back(key);
    }
}

}  // namespace

// The list is made on the first call and shared by all later ones, so callers get a reference to
// one unchanging vector and need no copy. The language makes the first initialisation of a local
// static safe when several threads arrive together.
const std::vector<std::string>& englishMessageKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> all;
        // The calls fix the order of the result: the start-up texts take indices 0 to 10, the
        // archive texts 11 to 17, and so on. Of two equal keys the one from the earlier group
        // comes first.
        append(all, kStartUp);
        append(all, kArchives);
        append(all, kSetupDialog);
        append(all, kFrontPages);
        append(all, kPausePages);
        append(all, kSaveAndLoad);
        append(all, kOptionPages);
        append(all, kActions);
        append(all, kBindings);
        append(all, kCheats);
        append(all, kRoster);
        append(all, kInGame);
        append(all, kGuns);
        // The "OK" added here is the second one, after that of kPausePages, which is why the size
        // of this list can exceed the number of different keys.
        append(all, kTools);
        return all;
    }();
    return keys;
}
