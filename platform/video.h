#pragma once

namespace plat::video {

// True when the environment names an X11 or Wayland display.
bool hasDisplay();

// Starts the display side of the platform once. Without a display (no DISPLAY or
// WAYLAND_DISPLAY) and without SDL_VIDEODRIVER set, the dummy driver is chosen.
bool init();
void shutdown();

struct Desktop {
    int width = 640;
    int height = 480;
    int bitsPerPixel = 32;
};
// The desktop's mode; 640 by 480 at 32 bits when no display answers.
Desktop desktop();

}  // namespace plat::video
