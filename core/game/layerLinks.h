#pragma once

// The lower layers cannot name the game, the toolkit or the sound engine above them; what they
// must call of those is handed down here, before the first start-up step: the fatal error's
// tear-down steps, the archive checks' display, the shell's view of the game object, the
// message pump's sound update and the toolkit's sound preview. Also points the archive look-up at
// the program's archive set.
void installLayerLinks();
