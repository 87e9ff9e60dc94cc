#!/usr/bin/env bash
# Plays the built game as a player does, on a real X server (Xvfb, GLX): a copy of the game folder
# with the shipped settings, "Play" in the set-up dialog, "New", "Training", "Normal", the training
# mission run through to its script's own end with held keys and mouse clicks, the title page
# again, and "Quit". Then once more without the OpenGL back end (software drawing) to the title
# page, and once more with OpenGL into Act 1 from "New Game" for the level-select code; in that
# same program Act 3 from the mission picker, then Acts 2 and 3 from their rows in "New Game", each
# from its loading picture to its first room and back to the title page (in Act 2 a soldier shoots
# her, in Act 3 she takes the trench's pistol and fights the officer to his death). Then a run
# without the dummy audio driver whose terminal stays quiet, a player's run on a 1280 x 720 screen
# (no debug codes: a jump, mouse look right, left, up and down), and last Act 1 again, where she
# stands before the church's guard until her health bar falls and fights him. The steps wait on
# what the screen shows or on the game's own lines, not on the clock.
#
#   playTraining.sh GAME_DIR SOURCE_DIR OUT_DIR
#
# OUT_DIR keeps what a person can look at afterwards: the game's own screenshots of the way
# (training-*.png, taken with the screenshot key), captures of the screen (screen-*.png) and the
# program's output of each run.
set -euo pipefail

game_dir=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
out_dir=$3

for tool in Xvfb xdotool convert compare; do
    command -v "$tool" > /dev/null || { echo "FAIL: $tool is not installed (the build installs it)"; exit 1; }
done

mkdir -p "$out_dir"
rm -f "$out_dir"/*.png "$out_dir"/*.txt
work=$(mktemp -d)
xvfb_pid=
game_pid=

stop_all() {
    if [ -n "${capture_pid:-}" ]; then
        kill "$capture_pid" 2> /dev/null || true
        wait "$capture_pid" 2> /dev/null || true
    fi
    if [ -n "$game_pid" ] && kill -0 "$game_pid" 2> /dev/null; then
        kill -9 "$game_pid" 2> /dev/null || true
        wait "$game_pid" 2> /dev/null || true
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2> /dev/null || true
        wait "$xvfb_pid" 2> /dev/null || true
    fi
    rm -rf "$work"
}
trap stop_all EXIT

run_name=
log=

fail() {
    echo "FAIL ($run_name): $*"
    if [ -n "$log" ] && [ -f "$log" ]; then
        cp "$log" "$out_dir/$run_name-output.txt"
        echo "--- the program's last output:"
        grep -v "^TEXTURE: Loading\|^SOUND: Loading\|initial fill" "$log" | tail -n 25
    fi
    if [ -n "${folder:-}" ] && [ -f "$folder/errorlog.txt" ]; then
        echo "--- errorlog.txt:"
        cat "$folder/errorlog.txt"
    fi
    screen "failed" || true
    exit 1
}

# ---- the X server: Xvfb picks a free display number and tells it ----
screen_width=640
screen_height=480
start_x_server() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2> /dev/null || true
        wait "$xvfb_pid" 2> /dev/null || true
    fi
    screen_width=$1
    screen_height=$2
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 "${screen_width}x${screen_height}x24" -nolisten tcp 3> "$work/display" \
        2> "$work/xvfb.txt" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || { cat "$work/xvfb.txt"; echo "FAIL: Xvfb did not start"; exit 1; }
    export DISPLAY=":$(head -n 1 "$work/display")"
    echo "X server on $DISPLAY at $screen_width x $screen_height"
}
start_x_server 640 480

# ---- helpers ----

alive() {
    kill -0 "$game_pid" 2> /dev/null
}

# The frame's place on the screen: the largest area of 4:3 proportions, centred.
frame_crop() {
    local w=$screen_width h=$screen_height
    if [ $((w * 3)) -le $((h * 4)) ]; then
        echo "${w}x$((w * 3 / 4))+0+$(((h - w * 3 / 4) / 2))"
    else
        echo "$((h * 4 / 3))x${h}+$(((w - h * 4 / 3) / 2))+0"
    fi
}

# A capture of the frame on the X screen, at 640 x 480 whatever the screen's size, cut and scaled
# as it is taken: on a busy machine a capture of a 1280 x 720 screen written whole first took
# seconds, and she starts to fidget, the camera circling her, after five idle ones.
grab() {
    import -window root -crop "$(frame_crop)" +repage -resize '640x480!' "$1" 2> /dev/null
}

# The frame at a tenth of its size, cut to the part given of that (e.g. 64x15+0+10), as it is
# taken: one program, where a busy machine gives seconds to each.
grab_small() {
    import -window root -crop "$(frame_crop)" +repage -resize '64x48!' -crop "$2" +repage "$1" 2> /dev/null
}
# The band a wait for the view to rest compares (640 x 150 from 100 down), and the walls above
# her head, which her stance does not touch, at that size.
small_band=64x15+0+10
small_top=64x24+0+0

# A capture of the X screen kept in OUT_DIR.
screen() {
    grab "$out_dir/screen-$run_name-$1.png"
}

# Number of times the program's output holds the text.
log_count() {
    grep -c -F -- "$1" "$log" || true
}

# Waits until the program's output holds the text at least N times (default once).
wait_log() {
    local text=$1 seconds=$2 times=${3:-1}
    local tries=$((seconds * 10))
    for _ in $(seq "$tries"); do
        [ "$(log_count "$text")" -ge "$times" ] && return 0
        alive || fail "the program ended while waiting for \"$text\""
        sleep 0.1
    done
    return 1
}

# Mean of an expression over a region of an image (0..1).
region_mean() {
    local image=$1 geometry=$2 expression=$3
    convert "$image" -crop "$geometry" +repage -fx "$expression" -format "%[fx:mean]" info:
}

# How far two pictures differ (0 same .. 1).
difference() {
    { compare -metric RMSE "$1" "$2" null: 2>&1 || true; } | sed -n 's/.*(\(.*\)).*/\1/p'
}

at_least() {
    awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'
}

# Which way the picture moved from BEFORE to AFTER in a region (geometry): the offset along the axis
# (x or y) at which the part of BEFORE still in the region matches AFTER best, as "-N" or "+N"
# pixels, or "0" when no offset matches clearly better than the picture left in place (by a tenth)
# and than the best offset the other way (by a twentieth). The camera swings round her as it
# turns, so near walls do not slide as far ones do and no offset matches the whole; and where a
# wall's pattern repeats, an offset the other way matches too, a little worse. Both are compared
# in grey at a quarter of their size and blurred, so that the large shapes (corners, openings, the
# walls' stains) decide rather than the bricks, which a change of the camera's distance moves out
# of step; offsets up to half the region.
shift_of() {
    local before=$1 after=$2 axis=$3 region=$4
    convert "$before" -crop "$region" +repage -colorspace Gray -resize 25% -blur 0x2 -depth 8 -compress none pgm:"$work/shift-before.pgm"
    convert "$after" -crop "$region" +repage -colorspace Gray -resize 25% -blur 0x2 -depth 8 -compress none pgm:"$work/shift-after.pgm"
    awk -v axis="$axis" '
        # A plain PGM: "P2", width, height, the largest value, then the values row by row.
        FNR == 1 { file++; n = 0; next }
        {
            for (i = 1; i <= NF; i++) {
                n++
                if (n == 1) { w = $i } else if (n == 2) { h = $i } else if (n > 3) {
                    v[file, (n - 4) % w, int((n - 4) / w)] = $i
                }
            }
        }
        function mismatch(s,    x, y, sx, sy, sum, count) {
            sum = 0; count = 0
            for (y = 0; y < h; y++) {
                for (x = 0; x < w; x++) {
                    sx = x; sy = y
                    if (axis == "x") { sx = x - s } else { sy = y - s }
                    if (sx < 0 || sx >= w || sy < 0 || sy >= h) continue
                    d = v[2, x, y] - v[1, sx, sy]
                    sum += d < 0 ? -d : d
                    count++
                }
            }
            return sum / count
        }
        END {
            size = axis == "x" ? w : h
            still = mismatch(0)
            best = 0; best_mismatch = still
            least[-1] = still; least[1] = still
            for (s = -int(size / 2); s <= int(size / 2); s++) {
                if (s == 0) continue
                m = mismatch(s)
                if (m < least[s < 0 ? -1 : 1]) least[s < 0 ? -1 : 1] = m
                if (m < best_mismatch) { best = s; best_mismatch = m }
            }
            if (best_mismatch > 0.9 * still || best_mismatch > 0.95 * least[best < 0 ? 1 : -1]) best = 0
            print best * 4
        }' "$work/shift-before.pgm" "$work/shift-after.pgm"
}

# Mouse motion as a player's hand gives it: the distance in small steps over a few frames.
mouse_move() {
    local dx=$1 dy=$2 steps=10
    for _ in $(seq "$steps"); do
        xdotool mousemove_relative -- $((dx / steps)) $((dy / steps))
        sleep 0.03
    done
}

# Waits until two captures a moment apart hardly differ over the band of the frame ahead of her,
# above her head and below the sky (her own motions and the clouds go on), compared small so that
# the camera's sway with her steps does not count: the view has come to rest (not where rain or
# snow falls). Gives up after the time given, counted on the clock. With a third argument, a text
# the program's output gets anew ends the wait too.
wait_still() {
    local name=$1 seconds=$2 ends=${3:-}
    local until=$((SECONDS + seconds)) ended_before=0
    [ -n "$ends" ] && ended_before=$(log_count "$ends")
    grab_small "$work/still-a.png" "$small_band" || true
    while [ $SECONDS -lt $until ]; do
        alive || fail "the program ended while waiting for $name to settle"
        [ -n "$ends" ] && [ "$(log_count "$ends")" -gt "$ended_before" ] && return 0
        sleep 0.3
        grab_small "$work/still-b.png" "$small_band" || continue
        if ! at_least "$(difference "$work/still-a.png" "$work/still-b.png")" 0.02; then
            return 0
        fi
        mv "$work/still-b.png" "$work/still-a.png"
    done
    fail "the view did not come to rest for $name in $seconds s"
}

# The heroine's health bar: the share of its column beside her portrait that is filled, in colour
# (green, orange as she weakens) where the empty part is grey, however bright the scene's light
# leaves it (the bar's full length gives the most).
# A frame without the display (a menu page, the act's list of targets, a loading picture) gives -1:
# the dark ground behind her portrait's head is not there (play frames read 0.19 to 0.20 there in
# grey; the list of targets 0.76, menu pages under 0.06).
health_bar() {
    local portrait
    portrait=$(region_mean "$1" 8x8+64+376 "0.299 * r + 0.587 * g + 0.114 * b")
    if ! at_least "$portrait" 0.12 || at_least "$portrait" 0.28; then
        echo -1
        return
    fi
    region_mean "$1" 8x64+52+373 "(max(max(r, g), b) - min(min(r, g), b) > 0.1) ? 1 : 0"
}

# Whether a health bar reading came from a frame with the display.
shows_display() {
    [ "$1" != "-1" ]
}

# Whether a health bar reading BAR shows her hurt against FULL: read beside her portrait, still
# holding some of its colour (a frame passing over the display once read as an empty bar while
# the next read full), and below the full one by more than its pulse.
fell_from() {
    local bar=$1 full=$2
    shows_display "$bar" && at_least "$bar" 0.03 &&
        ! at_least "$bar" "$(awk -v f="$full" 'BEGIN { print f - 0.05 }')"
}

# Mouse look: the motion, and a capture once the view is still, against the capture BEFORE. The
# looks follow one another without a pause (each capture is the next one's "before"): left idle
# for five seconds she fidgets and the camera circles her, and a step taken to keep her busy had
# backed her into the wall behind her, the camera pushed up over her head. Where the view did not
# change, the mouse is moved again, a few times at most (from her stand, the frame that takes a
# turn moves her into her turning stance and turns her not, and on a busy machine a move can fall
# within a frame or two); whether and which way it turned is read afterwards.
look() {
    local name=$1 dx=$2 dy=$3 before=$4
    local after="$out_dir/screen-$run_name-look-$name.png" try
    for try in 1 2 3; do
        mouse_move "$dx" "$dy"
        wait_still "$name" 20
        grab "$after"
        at_least "$(difference "$before" "$after")" 0.03 && return 0
        echo "mouse look $name: the view did not change at move $try of the mouse; moved again"
    done
}

# A small turn of the mouse and back: she turns where she stands, which ends an idle stand, its
# fidgets and the camera's circling of them. A strike would do as much, but it holds her turns
# until it has played out (a busy machine's look then went unseen) and draws the camera back.
stir() {
    mouse_move 40 0
    mouse_move -40 0
}

# A stir, a capture once the view rests (NAME-before), then the look.
settled_look() {
    local name=$1
    stir
    wait_still "$name-ready" 20
    grab "$out_dir/screen-$run_name-look-$name-before.png"
    look "$@" "$out_dir/screen-$run_name-look-$name-before.png"
}

# The view turned the way the mouse went between the capture BEFORE and the look's own: the
# pictures differ, and the picture's shift along the axis has the sign expected (e.g. the mouse
# moved right turns her right and the scene slides left). The region is the band from the walls
# down to her head for a turn and the sides for a look up or down, leaving out the heroine in
# the middle and the display.
check_look() {
    local before=$1 name=$2 axis=$3 sign=$4 region=$5
    local after="$out_dir/screen-$run_name-look-$name.png"
    local turned shift
    turned=$(difference "$before" "$after")
    at_least "$turned" 0.03 || fail "mouse look $name: the view did not turn (difference $turned)"
    shift=$(shift_of "$before" "$after" "$axis" "$region")
    case "$sign" in
        -) [ "$shift" -lt 0 ] ;;
        +) [ "$shift" -gt 0 ] ;;
    esac || fail "mouse look $name: the scene moved $shift pixels along $axis, expected $sign"
    echo "mouse look $name: the scene moved $shift pixels along $axis"
}

# Waits until the screen shows something other than black, then lets it settle.
wait_screen_drawn() {
    local name=$1 seconds=$2
    for _ in $(seq $((seconds * 2))); do
        alive || fail "the program ended before drawing $name"
        if grab "$work/probe.png" 2> /dev/null &&
            at_least "$(convert "$work/probe.png" -format "%[fx:mean]" info:)" 0.02; then
            sleep 1
            screen "$name"
            return 0
        fi
        sleep 0.5
    done
    fail "nothing was drawn for $name in $seconds s"
}

# Waits until the screen differs from a picture.
# With a fourth argument, only that part of the screen (geometry) is compared: a new selection on a
# menu page changes two rows of text, too little of the whole to tell from the selection's pulse.
wait_screen_changes() {
    local name=$1 seconds=$2 from=$3 part=${4:-}
    local changed
    for _ in $(seq $((seconds * 2))); do
        alive || fail "the program ended before $name"
        if grab "$work/probe.png" 2> /dev/null; then
            if [ -n "$part" ]; then
                changed=$(part_difference "$work/probe.png" "$from" "$part")
            else
                changed=$(difference "$work/probe.png" "$from")
            fi
        else
            changed=0
        fi
        if at_least "$changed" 0.05; then
            sleep 1
            screen "$name"
            return 0
        fi
        sleep 0.5
    done
    fail "the screen did not change to $name in $seconds s"
}

key() {
    xdotool key --delay 100 "$@"
    sleep 0.3
}

hold() {
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
}

# A key held with Shift: she walks.
walk() {
    xdotool keydown Shift_L keydown "$1"
    sleep "$2"
    xdotool keyup "$1" keyup Shift_L
    sleep 0.3
}

# A blade attack: the button held as a hand holds it, over more than one frame of a busy machine,
# then a pause (by default long enough for the blow to play out; shorter in a fight, where the next
# press carries on her combination).
strike() {
    xdotool mousedown 1
    sleep 0.15
    xdotool mouseup 1
    sleep "${1:-0.75}"
}

# The environment every run gives the program unless a run says otherwise: the dummy audio driver,
# and the debug output on the terminal, whose lines the steps wait for.
game_env=(SDL_AUDIODRIVER=dummy VYX_DEBUG_OUTPUT=1)

# Starts a copy of $game_dir with the shipped settings; arguments are extra environment entries.
start_game() {
    folder="$work/$run_name"
    cp -r "$game_dir" "$folder"
    rm -rf "$folder/sshot" "$folder/savegame" "$folder/errorlog.txt" "$folder/stderr.txt" "$folder/.instance.lock"
    cp "$source_dir/data/system/kessa.ini" "$folder/system/kessa.ini"
    log="$work/$run_name-output.txt"
    (cd "$folder" && exec env -u SDL_VIDEODRIVER -u VYX_NONINTERACTIVE -u VELTMOOR_DEBUG -u VYX_DEBUG_OUTPUT \
        -u SDL_AUDIODRIVER "${game_env[@]}" "$@" ./veltmoor > "$log" 2>&1) &
    game_pid=$!
}

# "Quit" on the title page shown in the picture, "Yes": the program ends with 0 and leaves no error
# log.
quit_from_title() {
    key Escape
    wait_screen_changes "quit-page" 10 "$1"
    key Return
    local code=0
    for _ in $(seq 100); do
        alive || break
        sleep 0.1
    done
    alive && fail "the program did not end after Quit"
    wait "$game_pid" || code=$?
    game_pid=
    [ "$code" -eq 0 ] || fail "the program ended with $code"
    [ -f "$folder/errorlog.txt" ] && fail "errorlog.txt was written"
    cp "$log" "$out_dir/$run_name-output.txt"
}

# ---- the game's own screenshot key ----

shots=0

# Arms the screenshot key as the game lets a player: the debug code typed during play, then the
# movie set-up's code in the code prompt (F10), its questions answered with their defaults and the
# file prefix "training".
arm_screenshots() {
    # The code taken, the game says so across the upper third of the screen.
    wait_still "debug-code" 20
    grab "$work/before-code.png"
    convert "$work/before-code.png" -crop 600x80+20+120 +repage "$work/before-code-words.png"
    xdotool type --delay 80 "$(stored_text CheatPlayDebug)"
    local said=0
    for _ in $(seq 20); do
        sleep 0.5
        grab "$work/after-code.png" || continue
        convert "$work/after-code.png" -crop 600x80+20+120 +repage "$work/after-code-words.png"
        if at_least "$(difference "$work/before-code-words.png" "$work/after-code-words.png")" 0.03; then
            said=1
            cp "$work/after-code.png" "$out_dir/screen-$run_name-debug-code.png"
            break
        fi
    done
    [ $said -eq 1 ] || fail "the debug code was not taken: nothing was said on the screen"
    sleep 0.5
    key F10
    xdotool type --delay 80 "$(stored_text CheatPlayMovie)"
    key Return
    for _ in 1 2 3 4; do
        key Return
    done
    xdotool type --delay 80 "training"
    key Return
    key Return
}

# A code's plain text, from the list the build enciphers.
stored_text() {
    sed -n "s/^$1 \"\(.*\)\"$/\1/p" "$source_dir/tools/storedtexts/storedtexts.txt"
}

# The screenshot key; the game writes sshot/trainingNNNNN.tga.
shot() {
    local name=$1
    local before
    before=$(log_count "Taking snapshot")
    key F11
    wait_log "Taking snapshot" 5 $((before + 1)) || fail "the screenshot key took no picture ($name)"
    local file
    file=$(printf "%s/sshot/training%05d.tga" "$folder" "$shots")
    for _ in $(seq 50); do
        [ -s "$file" ] && break
        sleep 0.1
    done
    [ -s "$file" ] || fail "no $file"
    sleep 0.3
    convert "$file" "$out_dir/training-$(printf %02d "$shots")-$name.png"
    shots=$((shots + 1))
}

# The game drew this frame: not one colour, neither black nor white.
check_drawn() {
    local image=$1
    local mean deviation
    mean=$(convert "$image" -colorspace Gray -format "%[fx:mean]" info:)
    deviation=$(convert "$image" -colorspace Gray -format "%[fx:standard_deviation]" info:)
    at_least "$mean" 0.04 || fail "$image is black (mean $mean)"
    at_least 0.96 "$mean" || fail "$image is white (mean $mean)"
    at_least "$deviation" 0.01 || fail "$image is one colour (deviation $deviation)"
}

# The heads-up display's health bar beside her portrait.
check_play_frame() {
    local image=$1
    check_drawn "$image"
    local bar
    bar=$(health_bar "$image")
    shows_display "$bar" || fail "$image shows no display: no portrait beside the health bar"
    at_least "$bar" 0.03 || fail "$image shows no health bar ($bar)"
}

# How far a part of two pictures differs (0 same .. 1).
part_difference() {
    local first=$1 second=$2 part=$3
    convert "$first" -crop "$part" +repage "$work/part-first.png"
    convert "$second" -crop "$part" +repage "$work/part-second.png"
    difference "$work/part-first.png" "$work/part-second.png"
}

# She is drawn where she stands, measured against the scene without her: the view is turned a
# little round her, where she turns with it, and back. Her place in the middle of the lower half
# keeps her figure while the scene beside her slides by (read above the display's portrait and
# compass): where she was not drawn, her place would show the scene sliding as beside her. Her
# place is the middle of her figure, shoulders to hips, which stays hers at any follow distance: a
# wall behind her pulls the camera in, and it draws back over a few seconds once the turn has
# left the wall. Both pictures are kept.
her_place=40x100+300+330
beside_her=(200x100+20+200 200x100+420+200)
check_her_shown() {
    local name=$1
    local before="$out_dir/screen-$run_name-$name-her.png" after="$out_dir/screen-$run_name-$name-her-turned.png"
    grab "$before"
    # Standing, the frame that takes a turn moves her into her turning stance and turns her not: on a
    # busy machine a short move of the mouse falls within a frame or two and can be spent so without
    # a turn. The mouse is then moved again, as a player would, a few times at most.
    local turned=0 try
    for try in 1 2 3; do
        mouse_move 160 0
        turned=$((turned + 160))
        wait_turned "$name" "$before" 8 && break
        [ "$try" -lt 3 ] || fail "the view did not turn and settle for $name after $try moves of the mouse"
        echo "$name: the view did not turn at move $try of the mouse; moved again"
    done
    grab "$after"
    # Back the way it came; the next step waits on what it needs (left idle a few seconds, the
    # camera starts to circle her and the view never settles).
    mouse_move "-$turned" 0
    local her scene=1 part d
    her=$(part_difference "$before" "$after" "$her_place")
    for part in "${beside_her[@]}"; do
        d=$(part_difference "$before" "$after" "$part")
        at_least "$d" "$scene" || scene=$d
    done
    echo "$name: her place changed $her, the scene beside her $scene as the view turned"
    at_least "$scene" 0.04 || fail "$name: the scene beside her did not slide as the view turned ($scene)"
    at_least "$(awk -v s="$scene" 'BEGIN { print s * 0.6 }')" "$her" ||
        fail "$name: she is not shown: her place slid with the scene (her place $her, beside her $scene)"
}

# Waits until the view has turned from the picture and, the mouse let go, settles: two captures a
# moment apart differ less from each other than the first does from the picture. All three are
# compared at a tenth of their size, where falling rain or snow hardly counts, over the walls above
# her head, where a change of her stance does not count. Fails (returns 1) after the time given.
wait_turned() {
    local name=$1 from=$2 seconds=$3
    local until=$((SECONDS + seconds)) moved
    convert "$from" -resize '64x48!' -crop "$small_top" +repage "$work/turn-from.png"
    grab_small "$work/turn-a.png" "$small_top" || true
    while [ $SECONDS -lt $until ]; do
        alive || fail "the program ended while the view turned for $name"
        sleep 0.2
        grab_small "$work/turn-b.png" "$small_top" || continue
        moved=$(difference "$work/turn-from.png" "$work/turn-b.png")
        if at_least "$moved" 0.03 &&
            at_least "$(awk -v m="$moved" 'BEGIN { print m * 0.25 }')" "$(difference "$work/turn-a.png" "$work/turn-b.png")"; then
            return 0
        fi
        mv "$work/turn-b.png" "$work/turn-a.png"
    done
    return 1
}

# ==== 1: OpenGL, through the training mission ====
run_name=opengl
start_game
wait_screen_drawn "setup" 60
key Return
wait_screen_changes "title" 60 "$out_dir/screen-$run_name-setup.png"
check_drawn "$out_dir/screen-$run_name-title.png"
# The title page's lower half, which the later runs' title pages are compared with: the middle value
# of three captures a moment apart at each pixel, where the film's dirt specks, flashed over the
# picture for a moment at random places, are not (once caught, a speck's cluster across the town
# was taken for a difference).
for n in 1 2; do
    sleep 0.7
    grab "$work/title-$n.png"
done
convert "$out_dir/screen-$run_name-title.png" "$work/title-1.png" "$work/title-2.png" -evaluate-sequence median \
    -crop 640x240+0+240 +repage "$work/title-low.png"
grep -q "could not start\|refused" "$log" && fail "the back end was not used: $(grep "could not start\|refused" "$log")"
key Return
wait_screen_changes "new-game" 10 "$out_dir/screen-$run_name-title.png"
key Return
wait_screen_changes "difficulty" 10 "$out_dir/screen-$run_name-new-game.png"
key Return
wait_log "Added objective 'obj_hall'" 60 || fail "the training mission did not start"
wait_still "mission" 30
screen "mission"
check_play_frame "$out_dir/screen-$run_name-mission.png"

arm_screenshots
shot start
check_play_frame "$out_dir/training-00-start.png"

# Up the corridor, over the pistol, to the first crate, which stops her: she runs until the view
# comes to rest.
run_until_still() {
    xdotool keydown w
    sleep 0.5
    wait_still "$1" "$2"
    xdotool keyup w
}
run_until_still "box1" 30
shot box1
check_play_frame "$out_dir/training-01-box1.png"
for _ in 1 2 3; do strike; done
# On to the second crate in short runs, striking after each, until the script says both are broken.
for _ in $(seq 12); do
    wait_log "Added objective 'obj_lever'" 1 && break
    hold w 0.5
    strike
    strike
done
wait_log "Added objective 'obj_lever'" 2 || fail "the crates were not broken"
shot hall
check_play_frame "$out_dir/training-02-hall.png"
# Over the hall's walls the open sky: its dimmed clouds, neither the white nor the black of an
# undrawn buffer, nor any one colour left in it.
sky=$(region_mean "$out_dir/training-02-hall.png" 500x28+0+4 "(r+g+b)/3")
at_least "$sky" 0.03 && ! at_least "$sky" 0.6 || fail "the hall shows no sky over its walls ($sky)"
clouds=$(convert "$out_dir/training-02-hall.png" -crop 500x28+0+4 +repage -colorspace Gray \
    -format "%[fx:standard_deviation]" info:)
at_least "$clouds" 0.01 || fail "the hall's sky is one colour, no clouds ($clouds)"

# A running jump into the passage; on along the same line up the ramp until the lever's handle
# stops her (or, where the fights with the crates left her a little aside, the shut gate beyond
# it); strikes there, then back toward the lever in small walking steps, striking at each, until a
# strike pulls it.
xdotool keydown w
sleep 1.0
xdotool key space
wait_log "jump-ct" 10 || fail "the jump key did not make her jump"
run_until_still "lever" 40
shot lever-room
check_play_frame "$out_dir/training-03-lever-room.png"
pulled=0
for attempt in $(seq 14); do
    [ "$attempt" -gt 1 ] && walk s 0.25
    strike
    strike
    if wait_log "Added objective 'obj_exit'" 2; then
        pulled=1
        break
    fi
done
[ $pulled -eq 1 ] || fail "the lever was not pulled"
sleep 1.5
shot gate
check_play_frame "$out_dir/training-04-gate.png"

# Around the lever's post and through the opened gate: small walking steps to the right, after each
# a run on until she stops, until a run takes her past the post (the view ahead changes, where the
# handle held her it hardly does); then small steps to the left, after each a run on, until one
# takes her through the gate into the exit. The script's own end ends the mission: its last
# objective goes, and after its closing words the game loop returns.
exit_text="SCRIPT: Objective 'obj_exit' removed"
run_on() {
    grab "$work/run-from.png"
    xdotool keydown w
    sleep 0.5
    wait_still "$1" 30 "$exit_text"
    xdotool keyup w
    grab "$work/run-to.png"
    convert "$work/run-from.png" -crop 640x150+0+100 +repage -resize 10% "$work/run-from.png"
    convert "$work/run-to.png" -crop 640x150+0+100 +repage -resize 10% "$work/run-to.png"
    ran=$(difference "$work/run-from.png" "$work/run-to.png")
}
past_post=0
for _ in $(seq 12); do
    walk d 0.15
    run_on "past-lever"
    if [ "$(log_count "$exit_text")" -gt 0 ] || at_least "$ran" 0.05; then
        past_post=1
        break
    fi
done
[ $past_post -eq 1 ] || fail "she did not get past the lever's post"
for _ in $(seq 16); do
    [ "$(log_count "$exit_text")" -gt 0 ] && break
    walk a 0.15
    run_on "exit"
done
[ "$(log_count "$exit_text")" -gt 0 ] || fail "the exit did not end the script"
wait_log "} CGame::gameLoop()" 30 || fail "the mission did not end after its script"
[ "$(grep -n -F "SCRIPT: Objective 'obj_exit' removed" "$log" | head -n 1 | cut -d: -f1)" -lt \
    "$(grep -n -F "} CGame::gameLoop()" "$log" | head -n 1 | cut -d: -f1)" ] ||
    fail "the game loop ended before the script did"

# The title page comes back and still answers.
wait_log "music_splash-44" 30 2 || fail "the title music did not start again"
# Below the titles: once the debug code was typed the title page names the debug build at its top.
# On a loaded machine the page may still be fading in: look again for up to 30 s.
title_change=1
for _ in $(seq 30); do
    sleep 1
    alive || fail "the program ended before the title page came back"
    screen "title-again"
    convert "$out_dir/screen-$run_name-title-again.png" -crop 640x240+0+240 +repage "$work/title-again-low.png"
    title_change=$(difference "$work/title-again-low.png" "$work/title-low.png")
    at_least 0.08 "$title_change" && break
done
at_least 0.08 "$title_change" || fail "the title page did not come back (difference $title_change)"
quit_from_title "$out_dir/screen-$run_name-title-again.png"
echo "OpenGL: the training mission played to its exit; $shots screenshots in $out_dir"

# ==== 2 and 3: software drawing to the title page ====

# Starts the game folder made ready in $game_dir with the environment entries given, checks the
# title page looks as in the OpenGL run and quits.
software_title_run() {
    start_game "$@"
    wait_screen_drawn "setup" 60
    key Return
    wait_screen_changes "title" 60 "$out_dir/screen-$run_name-setup.png"
    check_drawn "$out_dir/screen-$run_name-title.png"
    # The picture and the menu's words as in the OpenGL run, read again for a while: a capture can
    # catch the film's dirt specks across the town, which are not part of the page.
    local change try
    for try in $(seq 20); do
        convert "$out_dir/screen-$run_name-title.png" -crop 640x240+0+240 +repage "$work/$run_name-low.png"
        change=$(difference "$work/$run_name-low.png" "$work/title-low.png")
        at_least 0.1 "$change" && break
        sleep 0.5
        screen "title"
    done
    at_least 0.1 "$change" || fail "the title page differs from the OpenGL one ($change)"
    quit_from_title "$out_dir/screen-$run_name-title.png"
}

# Without the OpenGL back end in the game folder.
run_name=software
game_dir_gl=$game_dir
game_dir="$work/no-back-end"
cp -r "$game_dir_gl" "$game_dir"
rm -f "$game_dir"/libvyxgl.so "$game_dir"/libvyxdx8tl.so
software_title_run
echo "Software: the title page was drawn"

# With a back end that refuses the mode (its largest texture smaller than the screen): it says so
# and the frames are drawn in software and shown.
run_name=refused
game_dir=$game_dir_gl
software_title_run VYX_GL_MAX_TEXTURE_SIZE=256
grep -q "refused 640 x 480 at 32 bits" "$out_dir/$run_name-output.txt" ||
    fail "the refused mode was not reported"
echo "Refused mode: the title page was drawn in software"

# ---- the acts ----

# From a mission, the pause menu's "Quit" (DOWNS rows below "Resume": an act's "Target List" lies
# between), "Yes": the title page comes back with its music.
# With a second argument "paused", the pause menu is already shown: resumed for a moment, a soldier
# still shooting could kill her before the menu came back.
quit_mission_to_title() {
    local downs=$1 paused=${2:-}
    local before
    before=$(log_count "music_splash-44")
    if [ -z "$paused" ]; then
        key Escape
        sleep 1
    fi
    key Home
    for _ in $(seq "$downs"); do
        key Down
    done
    key Return
    sleep 1
    key Return
    wait_log "music_splash-44" 30 $((before + 1)) || fail "the title page did not come back after Quit"
    sleep 3
    screen "title-again"
}

# "New" on the title page, the act's row (ROW rows below "Training") and "Normal" (or with a third
# argument "Up", "Easy" above it), which starts the mission whose first objective is given.
start_from_new_game() {
    local row=$1 difficulty=${3:-}
    key Home
    key Return
    sleep 1
    screen "new-game-$row"
    for _ in $(seq "$row"); do
        key Down
    done
    key Return
    wait_screen_changes "difficulty-$row" 10 "$out_dir/screen-$run_name-new-game-$row.png"
    check_drawn "$out_dir/screen-$run_name-difficulty-$row.png"
    if [ -n "$difficulty" ]; then
        grab "$work/difficulty-before.png"
        key "$difficulty"
        wait_screen_changes "difficulty-$row-chosen" 10 "$work/difficulty-before.png" 240x100+30+90
        check_drawn "$out_dir/screen-$run_name-difficulty-$row-chosen.png"
    fi
    mark_start "$2"
    key Return
}

# Before the key that starts a mission: how often its first objective was given until now, and
# captures of the screen taken one after the other while the mission loads (the loading picture
# may be up for less than a second).
objectives_before=0
capture_pid=
mark_start() {
    objectives_before=$(log_count "Added objective '$1'")
    rm -rf "$work/loading"
    mkdir -p "$work/loading"
    # The screen as it is, unpacked later: a capture takes as little time as the X server needs;
    # they end when the game says the load is finished.
    local loads
    loads=$(log_count "LOADBAR: Finished")
    (
        n=0
        while [ $n -lt 400 ] && [ "$(log_count "LOADBAR: Finished")" -le "$loads" ]; do
            import -window root "$work/loading/$(printf %04d $n).miff" 2> /dev/null || true
            n=$((n + 1))
        done
    ) &
    capture_pid=$!
}

# Stops the captures and keeps the first that shows the mission's loading picture: the picture
# from the game folder, stretched over the frame, is what the capture shows but for the words and
# the bar over it (another act's picture differs from it more than twice as much).
keep_loading_picture() {
    local name=$1 root=$2
    if [ -n "$capture_pid" ]; then
        kill "$capture_pid" 2> /dev/null || true
        wait "$capture_pid" 2> /dev/null || true
        capture_pid=
    fi
    convert "$game_dir/art/loadscreen_$root.tif" -flatten -resize '640x480!' "$work/loading-art.png" 2> /dev/null ||
        fail "$root: no loading picture in the game folder"
    local whole frame="$work/loading-frame.png"
    for whole in "$work"/loading/*.miff; do
        [ -s "$whole" ] || continue
        convert "$whole" -crop "$(frame_crop)" +repage -resize '640x480!' "$frame" 2> /dev/null || continue
        if ! at_least "$(difference "$frame" "$work/loading-art.png")" 0.1; then
            cp "$frame" "$out_dir/screen-$run_name-$name-loading.png"
            return 0
        fi
    done
    return 1
}

# She waits, runs on along the act's way (a third argument "run") or walks on a step at a time
# ("walk": a soldier keeping his post sees her come and meets her), until her health bar falls: a
# soldier who sees her comes and strikes or shoots. The bar is read capture after capture (read
# every half second on a busy machine, the church guard's blows had taken most of her health by
# then). The capture once it fell is kept.
# A run lasts a third of the time; then she steps back a step at a time: once she had run into a
# wall beside the camp's slave guard, who neither shot nor struck her there for the rest of the
# minute.
wait_until_hurt() {
    local name=$1 seconds=$2 way=${3:-}
    local full bar hurt=0
    grab "$work/bar.png"
    full=$(health_bar "$work/bar.png")
    at_least "$full" 0.5 || fail "$name: her health bar is not full before the soldiers ($full)"
    [ "$way" = run ] && xdotool keydown w
    local until=$((SECONDS + seconds)) run_until=$((SECONDS + seconds / 3))
    while [ $SECONDS -lt $until ]; do
        alive || fail "the program ended while she waited for the soldiers"
        [ "$way" = walk ] && walk w 0.4
        if [ "$way" = run ] && [ $SECONDS -ge $run_until ]; then
            xdotool keyup w
            way=back
        fi
        [ "$way" = back ] && walk s 0.4
        grab "$work/bar.png" || continue
        bar=$(health_bar "$work/bar.png")
        if fell_from "$bar" "$full"; then
            hurt=1
            break
        fi
    done
    [ "$way" = run ] && xdotool keyup w
    [ $hurt -eq 1 ] || fail "$name: before the soldiers her health bar did not fall in $seconds s (full $full)"
    cp "$work/bar.png" "$out_dir/screen-$run_name-$name-hurt.png"
    check_play_frame "$out_dir/screen-$run_name-$name-hurt.png"
    echo "$name: a soldier hurt her (her health bar from $full to $(health_bar "$work/bar.png"))"
}

# Act 2: the camp's engineer or his guard shoots at her as she comes into the compound.
act2_fight() {
    wait_until_hurt "$1" 60 run
}

# A shot of the gun in her hand: the button pressed as a hand presses it, over more than one frame
# of a busy machine.
fire() {
    xdotool mousedown 3
    sleep 0.25
    xdotool mouseup 3
    sleep 0.1
}

# The share of dark pixels in the first box of the weapons bar at the top of the frame: the black
# pistol she carries is drawn there (above 0.25); the empty box, or the scene where the bar is not
# shown, has next to none.
first_gun_box() {
    region_mean "$1" 40x26+54+18 "(0.3 * r + 0.59 * g + 0.11 * b < 0.2) ? 1 : 0"
}

# The act's first steps where a gun lies on her way: she runs on, a capture after each moment, until
# the weapons bar shows the gun she ran over in its first box (the capture is kept as the act's
# steps; captures read at once, not a run of a set time: on a busy machine the soldiers are on her
# meanwhile).
run_to_gun() {
    local name=$1
    local after="$out_dir/screen-$run_name-$name-steps.png" taken=0 box=0
    xdotool keydown w
    for _ in $(seq 60); do
        alive || break
        grab "$after" || continue
        box=$(first_gun_box "$after")
        if at_least "$box" 0.15; then
            taken=1
            break
        fi
    done
    xdotool keyup w
    alive || fail "the program ended while she ran to the gun"
    [ $taken -eq 1 ] || fail "$name: she ran on and took no gun (the weapons bar's first box $box)"
    check_play_frame "$after"
    echo "$name: she took the gun (the weapons bar's first box $box)"
}

# Act 3: the officer and his sentry, who watch the dugout's way in, see her in the trench and come
# for her. As a player does, she has run up the trench over its pistol (the act's steps), draws it
# (the weapon mode key) and shoots as they come, and once the pistol is empty strikes, blow after
# blow, the game's lines read between them and her health bar now and then, until the officer's
# death opens the gate and the script gives the next objective, and she lives. Where their blows
# did not lower her health bar meanwhile, she walks on to the sentry until one does.
act3_fight() {
    local name=$1
    local full bar hurt=0
    full=$(health_bar "$out_dir/screen-$run_name-$name-start.png")
    at_least "$full" 0.5 || fail "$name: her health bar is not full before the soldiers ($full)"
    # The gun she took drawn: the key held over a few frames, where a tap can fall between two slow
    # frames of a busy machine and be lost.
    hold f 0.4
    local before deaths killed=0
    before=$(log_count "Added objective 'bf_obj_cellar'")
    deaths=$(log_count "Kessa-die")
    for attempt in $(seq 90); do
        # Three shots between readings, so that reading does not slow her shooting; the pistol's
        # rounds spent, her blades.
        if [ "$attempt" -le 10 ]; then
            fire
            fire
            fire
        else
            strike
        fi
        if [ "$(log_count "Added objective 'bf_obj_cellar'")" -gt "$before" ]; then
            killed=1
            break
        fi
        alive || fail "the program ended while she fought the officer"
        [ "$(log_count "Kessa-die")" -gt "$deaths" ] && fail "$name: the soldiers killed her after $attempt rounds of shots or blows"
        if [ $hurt -eq 0 ] && [ $((attempt % 2)) -eq 0 ] && grab "$work/bar.png"; then
            bar=$(health_bar "$work/bar.png")
            if fell_from "$bar" "$full"; then
                hurt=1
                cp "$work/bar.png" "$out_dir/screen-$run_name-$name-hurt.png"
                check_play_frame "$out_dir/screen-$run_name-$name-hurt.png"
                echo "$name: a soldier hurt her (her health bar from $full to $bar)"
            fi
        fi
    done
    [ $killed -eq 1 ] || fail "$name: the officer was not killed"
    # His death shows the act's list of targets, his crossed out, for a while, while the play goes on:
    # she strikes meanwhile, which lands only on a sentry who has come to her (standing idle under
    # his blows there, she had too little health left to live until the pause menu opened; shot at
    # from afar, he kept away and never hurt her); the bar is read at each capture.
    local dead="$out_dir/screen-$run_name-$name-officer-dead.png" until=$((SECONDS + 40))
    bar=0
    while [ $SECONDS -lt $until ]; do
        alive || fail "the program ended after the officer's death"
        [ "$(log_count "Kessa-die")" -gt "$deaths" ] && fail "$name: the sentry killed her after the officer's death"
        strike 0.3
        grab "$dead" || continue
        bar=$(health_bar "$dead")
        if [ $hurt -eq 0 ] && fell_from "$bar" "$full"; then
            hurt=1
            cp "$dead" "$out_dir/screen-$run_name-$name-hurt.png"
            echo "$name: the sentry hurt her after the officer's death (her health bar from $full to $bar)"
        fi
        at_least "$bar" 0.03 && break
    done
    # Her health bar still shows: she lives.
    check_play_frame "$dead"
    echo "$name: she killed the officer after $attempt rounds of shots or blows (her health bar $bar)"
    if [ $hurt -eq 0 ]; then
        if at_least "$bar" "$(awk -v f="$full" 'BEGIN { print f - 0.05 }')"; then
            # The sentry kept his post by the gate (she had killed the officer before either came
            # to her): she walks on into the dugout to him.
            wait_until_hurt "$name-sentry" 60 walk
        else
            # Their blows landed before her health bar was read: it is lower now.
            cp "$dead" "$out_dir/screen-$run_name-$name-hurt.png"
            echo "$name: the soldiers hurt her (her health bar from $full to $bar)"
        fi
    fi
}

# Steps aside, where she stands at the act's start, out of the soldiers' way.
side_steps() {
    walk d 0.5
    walk a 0.5
    sleep 1  # rain or snow falls: the view is never still
    screen "$1-steps"
}

# A mission being started: its loading picture (a landscape with the place's name) is loaded and
# stays on the screen while the level loads, where the captures from the key on catch it; the script gives
# its first objective, the heroine stands in the first room; a few steps and a look round, the
# pause menu with the mission's name, and back to the title page (DOWNS rows to "Quit").
play_act() {
    local name=$1 root=$2 objective=$3 downs=$4 fight=${5:-} steps=${6:-side_steps}
    for _ in $(seq 120); do
        alive || fail "the program ended while $root started"
        [ "$(log_count "loadscreen_$root.tif")" -gt 0 ] && break
        sleep 0.25
    done
    [ "$(log_count "loadscreen_$root.tif")" -gt 0 ] || fail "$root's loading picture was not loaded"
    grep -q "MISSION: load '$root.msn'" "$log" || fail "$root was not loaded"
    wait_log "Added objective '$objective'" 90 $((objectives_before + 1)) || fail "$root's mission did not start"
    # Her first room drawn, her health bar full beside her portrait.
    local start="$out_dir/screen-$run_name-$name-start.png" until=$((SECONDS + 30))
    until grab "$start" && at_least "$(health_bar "$start")" 0.5; do
        alive || fail "the program ended while $root started"
        [ $SECONDS -lt $until ] || fail "$root: no frame showed her full health bar in 30 s"
        sleep 0.2
    done
    # The act's first steps; where the act has one, its fight.
    "$steps" "$name"
    [ -n "$fight" ] && "$fight" "$name"
    # The pause menu names the mission at its top right; the name is kept to compare with the next
    # mission's. While the script holds the play (a soldier's death told across the screen) the
    # key opens nothing: it is pressed again, after a few captures without the menu, until the menu
    # shows; a death of hers before it fails. The captures are read once the play is held: the
    # soldiers who saw her wait meanwhile.
    local ink=0 pause="$out_dir/screen-$run_name-$name-pause.png"
    local deaths
    deaths=$(log_count "Kessa-die")
    for _ in $(seq 10); do
        key Escape
        for _ in 1 2 3 4; do
            grab "$pause" || continue
            ink=$(region_mean "$pause" 300x30+289+34 "(r>0.8 && g>0.8) ? 1 : 0")
            at_least "$ink" 0.02 && break 2
            sleep 0.2
        done
    done
    [ "$(log_count "Kessa-die")" -gt "$deaths" ] && fail "$root: she died before the pause menu showed"
    keep_loading_picture "$name" "$root" ||
        fail "$root: no capture showed the loading picture"
    echo "$root: the loading picture was caught on the screen"
    check_play_frame "$out_dir/screen-$run_name-$name-start.png"
    check_play_frame "$out_dir/screen-$run_name-$name-steps.png"
    local moved
    moved=$(difference "$out_dir/screen-$run_name-$name-start.png" "$out_dir/screen-$run_name-$name-steps.png")
    at_least "$moved" 0.03 || fail "$root: the steps changed nothing on the screen ($moved)"
    grep -q "\*\*ERROR\*\*" "$log" && fail "$root: $(grep "\*\*ERROR\*\*" "$log" | head -n 3)"
    convert "$pause" -crop 300x30+289+34 +repage "$work/$name-name.png"
    at_least "$ink" 0.02 || fail "$root: the pause menu shows no mission name ($ink)"
    if [ -n "${last_name_picture:-}" ] && [ "$root" != "$last_name_root" ]; then
        at_least "$(difference "$work/$name-name.png" "$last_name_picture")" 0.02 ||
            fail "$root: the pause menu names it as it named $last_name_root"
    fi
    last_name_picture="$work/$name-name.png"
    last_name_root=$root
    quit_mission_to_title "$downs" paused
}

# ==== 4: OpenGL, Act 1 from "New Game", the level-select code ====
# The act is started as in "New Game"; its fight is played in the last run.
# With an argument "Up", "Easy" (above "Normal") is chosen.
start_act1() {
    local difficulty=${1:-}
    start_game
    wait_screen_drawn "setup" 60
    key Return
    wait_screen_changes "title" 60 "$out_dir/screen-$run_name-setup.png"
    key Return
    wait_screen_changes "new-game" 10 "$out_dir/screen-$run_name-title.png"
    # "Act 1 - Louisiana" is the row below "Training".
    key Down
    key Return
    wait_screen_changes "difficulty" 10 "$out_dir/screen-$run_name-new-game.png"
    if [ -n "$difficulty" ]; then
        grab "$work/difficulty-before.png"
        key "$difficulty"
        wait_screen_changes "difficulty-chosen" 10 "$work/difficulty-before.png" 240x100+30+90
    fi
    key Return
    wait_log "Added objective 'ch_obj_guard'" 60 || fail "Act 1's mission did not start"
    sleep 2
    screen "church-yard"
    check_play_frame "$out_dir/screen-$run_name-church-yard.png"
}
run_name=act1
start_act1
# The level-select code, as a player enters it: the pause menu's "Cheats" (its last row), "Enter
# cheat code", the code typed and Enter; back out of the pages to the pause menu.
key Escape
sleep 1
key End
key Return
sleep 0.5
key Return
sleep 0.5
screen "code-prompt"
xdotool type --delay 80 "$(stored_text CheatMenuLevelSelect)"
key Return
wait_screen_changes "code-accepted" 10 "$out_dir/screen-$run_name-code-prompt.png"
check_drawn "$out_dir/screen-$run_name-code-accepted.png"
# The result's "OK" steps back to the cheats page, Escape to the pause menu and Escape to play.
key Return
key Escape
key Escape
sleep 0.5
# The pause menu's "Quit" ("Resume" above it), "Yes": back to the title page.
quit_mission_to_title 1
echo "Act 1: the level-select code was taken"

# ==== 5: the same program, Acts 3 and 2: the mission picker, then the acts' rows ====

# Act 3 through the mission picker the level-select code opens: Shift with "New" on the title
# page lists the game's missions; typing "de" picks Act 3's, Enter starts it. Starting it opens
# Acts 2 and 3 in "New Game".
key Home
xdotool keydown Shift_L key Return keyup Shift_L
sleep 2
screen "mission-picker"
xdotool type --delay 100 "de"
mark_start bf_obj_officer
key Return
play_act act3-picker de_c1brokenfront_a bf_obj_officer 2
echo "Act 3: started from the mission picker"

# Act 2 from its row in "New Game" (the third), then Act 3 from its own (the fourth).
start_from_new_game 2 gh_obj_officer
play_act act2 ar_gh_slave gh_obj_officer 2 act2_fight
echo "Act 2: started from its row in New Game"
# Act 3's two soldiers together are a hard fight: she plays it on "Easy", as a player beaten there
# would.
start_from_new_game 3 bf_obj_officer Up
play_act act3 de_c1brokenfront_a bf_obj_officer 2 act3_fight run_to_gun
echo "Act 3: started from its row in New Game"

quit_from_title "$out_dir/screen-$run_name-title-again.png"

# From the title page shown in the picture: "New", "Training", "Normal", the training's first room
# on the screen (found by the screen alone).
start_training_by_screen() {
    local from=$1
    key Home
    key Return
    wait_screen_changes "new-game" 10 "$from"
    key Return
    wait_screen_changes "difficulty" 10 "$out_dir/screen-$run_name-new-game.png"
    key Return
    wait_screen_changes "mission" 90 "$out_dir/screen-$run_name-difficulty.png"
    wait_still "mission" 60
    screen "mission"
    check_play_frame "$out_dir/screen-$run_name-mission.png"
}

# The pause menu's "Quit" ("Resume" above it), "Yes", found by the screen alone: the title page.
quit_training_by_screen() {
    key Escape
    wait_screen_changes "pause" 10 "$out_dir/screen-$run_name-$1.png"
    key Home
    key Down
    key Return
    sleep 0.5
    key Return
    wait_screen_changes "title-again" 60 "$out_dir/screen-$run_name-pause.png"
    wait_still "title-again" 30
    screen "title-again"
}

# ==== 6: without the dummy audio driver, no debug output asked for: a quiet terminal ====
start_x_server 640 480
run_name=quiet
game_env=()
start_game
wait_screen_drawn "setup" 60
key Return
wait_screen_changes "title" 60 "$out_dir/screen-$run_name-setup.png"
start_training_by_screen "$out_dir/screen-$run_name-title.png"
check_her_shown mission
hold w 2
wait_screen_changes "played" 30 "$out_dir/screen-$run_name-mission.png"
check_play_frame "$out_dir/screen-$run_name-played.png"
quit_training_by_screen played
quit_from_title "$out_dir/screen-$run_name-title-again.png"
lines=$(wc -l < "$out_dir/$run_name-output.txt")
[ "$lines" -le 20 ] || fail "the terminal got $lines lines: $(sort "$out_dir/$run_name-output.txt" | uniq -c | sort -rn | head -n 3)"
grep -q "restart the level music" "$out_dir/$run_name-output.txt" && fail "the music notice reached the terminal"
echo "Without an audio device: $lines lines on the terminal"

# ==== 7: a player on a 1280 x 720 screen, no debug codes ====
# The frameless window covers the screen; the 640 x 480 frame stands in its middle. The mouse turns
# and tilts the view from the first frames of play, without the window having lost its focus.
start_x_server 1280 720
run_name=wide
game_env=(SDL_AUDIODRIVER=dummy VYX_DEBUG_OUTPUT=1)
start_game
wait_screen_drawn "setup" 60
key Return
wait_screen_changes "title" 60 "$out_dir/screen-$run_name-setup.png"
check_drawn "$out_dir/screen-$run_name-title.png"
start_training_by_screen "$out_dir/screen-$run_name-title.png"
# A jump from rest: a small turn of the mouse first (left idle since the mission began she has
# fidgeted, and from then on, until she moves, the camera circles her, which any capture would
# take for the jump; a walking step's key held a tenth of a second did not always move her, and
# steps take her out of the room into the narrow corridor ahead).
# Captures one after the other from the key on: the one most unlike the picture before the key was
# caught in the air; those after it come back towards the picture before as she comes down, and the
# least unlike of them, once she has landed, differs from it less than the one in the air. (A stir
# after landing did not always bring her back to the heading she jumped from: from her stand its
# first move can be spent taking her turning stance.)
mouse_move 40 0
wait_still "before-jump" 20
grab "$out_dir/screen-$run_name-before-jump.png"
xdotool key space
in_air=0 landed=1 after=0 seen=
for n in $(seq 20); do
    grab "$work/jump.png" || continue
    d=$(difference "$out_dir/screen-$run_name-before-jump.png" "$work/jump.png")
    seen="$seen $d"
    if ! at_least "$in_air" "$d"; then
        in_air=$d landed=1 after=0
        cp "$work/jump.png" "$out_dir/screen-$run_name-jump.png"
        continue
    fi
    after=$((after + 1))
    if ! at_least "$d" "$landed"; then
        landed=$d
        cp "$work/jump.png" "$out_dir/screen-$run_name-jump-down.png"
    fi
    [ $after -ge 5 ] && break
done
[ $after -ge 2 ] || fail "the jump: too few captures after the highest one (differences:$seen)"
at_least "$in_air" "$(awk -v l="$landed" 'BEGIN { print l + 0.02 }')" ||
    fail "the jump did not lift her (in the air $in_air, landed $landed; differences:$seen)"
echo "the jump: in the air $in_air, landed $landed (differences:$seen)"
# Landed from a standing jump, the camera circles her until she moves: a stir, and the view at rest
# is where the looks start.
stir
wait_still "landed" 20
grab "$out_dir/screen-$run_name-landed.png"
# Right: she turns right, the scene slides left; left the other way. Forward ("Normal" style):
# the view tilts up and the scene slides down; back: down, the scene slides up. The turns are read
# over the band from the walls down to her head, the tilts at the sides of her. A turn is kept to
# about a third of the band: where the camera drew back from her during a turn of half of it, the
# little left in view of both pictures matched no offset clearly.
# From the picture once she landed, taken a moment ago: she has not begun to fidget.
looks="$out_dir/screen-$run_name-look"
cp "$out_dir/screen-$run_name-landed.png" "$looks-start.png"
# The turn that shows she stays in view is taken between level views, before the tilts: once the
# view comes back from looking down, the camera draws back from her for a while.
look right 150 0 "$looks-start.png"
look left -150 0 "$looks-right.png"
look turned 300 0 "$looks-left.png"
# She is shown where she stands as the view turns round her, measured as in the quiet run, between
# level views and straight after the turns, which keep her from fidgeting (back from looking down
# the camera draws back from her for a while).
check_her_shown looked
# A look up or down does not turn her, and she counts the time as idle: on a busy machine the two
# outlast her five idle seconds. A stir before each keeps her from fidgeting; the look is read
# against a capture taken once the stir has settled.
settled_look up 0 -160
settled_look down 0 160
check_look "$looks-start.png" right x - 640x180+0+100
check_look "$looks-right.png" left x + 640x180+0+100
check_look "$looks-up-before.png" up y + 160x300+0+60
check_look "$looks-down-before.png" down y - 160x300+0+60
screen "looked"
quit_training_by_screen looked
quit_from_title "$out_dir/screen-$run_name-title-again.png"
echo "1280 x 720: a jump, mouse look right, left, up and down"

# ==== 8: OpenGL, Act 1 from "New Game" again: the church's guard ====
start_x_server 640 480
run_name=guard
game_env=(SDL_AUDIODRIVER=dummy VYX_DEBUG_OUTPUT=1)
# On "Easy", as a player beaten by him would: on a busy machine a press of her strike button can
# fall between two slow frames, and on "Normal" he then won.
start_act1 Up
# Over the pistol into the porch: the guard in the nave sees her, leaves his rounds and comes to
# meet her there; shots and blows until his death opens the gate and the script gives the next
# objective (after a while she walks on into the nave to find him).
hold w 1.5
sleep 1  # rain falls in the porch: the view is never still
screen "porch"
check_play_frame "$out_dir/screen-$run_name-porch.png"
# She stands before the first soldier, who comes to her, until her health bar falls.
wait_until_hurt porch 60
# As a player fights, the game's lines read between them, until his death: the pistol she took on
# the way in drawn (the weapon mode key) and fired while its rounds last, then blow after blow (her
# blades alone once lost the fight on a busy machine, "Easy" as it is).
hold f 0.4
deaths=$(log_count "Kessa-die")
killed=0
for attempt in $(seq 90); do
    if [ "$attempt" -le 6 ]; then
        fire
        fire
        fire
    else
        strike 0.3
    fi
    if [ "$(log_count "Added objective 'ch_obj_crypt'")" -gt 0 ]; then
        killed=1
        break
    fi
    alive || fail "the program ended while she fought the guard"
    [ "$(log_count "Kessa-die")" -gt "$deaths" ] && fail "the guard killed her after $attempt rounds of shots or blows"
    if [ "$attempt" -eq 4 ]; then
        screen "nave"
        check_play_frame "$out_dir/screen-$run_name-nave.png"
    fi
    [ "$attempt" -gt 36 ] && [ $((attempt % 4)) -eq 0 ] && hold w 0.3
done
[ $killed -eq 1 ] || fail "the guard was not killed"
sleep 1
screen "guard-dead"
check_play_frame "$out_dir/screen-$run_name-guard-dead.png"
quit_mission_to_title 1
quit_from_title "$out_dir/screen-$run_name-title-again.png"
echo "Act 1: the guard in the nave was fought and killed from New Game ($attempt rounds of shots or blows)"

echo "PASS"
