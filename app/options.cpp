/*
 * Turns the argument list into an Options value and holds the help text. parseOptions walks the
 * list once from left to right, filling a local Options, and gives up at the first bad argument
 * with a message in `error`. Only after that walk does it check which options exclude each other,
 * since they may come in either order. The SDK settings come last: first the defaults that depend
 * on the finished flags, then the collected texts on top of them.
 */
#include "app/options.hpp"

#include <charconv>
#include <cmath>
#include <functional>

#include "engine/platform/clock.hpp"
#include "engine/platform/numbers.hpp"

namespace kb::app {

// The literals join into one constant string, so the pointer stays valid for the whole run. The
// limits and defaults named here (60 frames, 900 seconds, 0.0001 to 1) are plain text: a change in
// Options or kMinFrameStep must be repeated here by hand.
const char* usage() {
    return "usage: kerbside [options]\n"
           "  --headless            run the game loop without a window\n"
           "  --frame-step S        seconds of game time per frame, 0.0001 to 1 (default 1/60)\n"
           "  --seed N              seed of the random source\n"
           "  --script FILE|-       run automation commands from FILE or standard input\n"
           "  --assets DIR          load the game's data from DIR instead of assets/\n"
           "  --data-dir DIR        keep the preferences store and the log in DIR (by default the store is\n"
           "                        in $XDG_DATA_HOME/kerbside, the log in $XDG_STATE_HOME/kerbside)\n"
           "  --device-ram MB       report MB of system memory\n"
           "  --clock YYYY-MM-DDTHH:MM:SS   start the local clock at this local time (1900 to 2199)\n"
           "  --screenshot FILE     write the view as a PNG after some frames, then end (needs a window)\n"
           "  --screenshot-after N  frames before --screenshot (default 60)\n"
           "  --fullscreen          play fullscreen (F11 or Alt+Enter switch; the choice is kept)\n"
           "  --windowed            play in a window\n"
           "  --autoplay            play every level as a player would and report each (with --headless:\n"
           "                        as fast as it can; in the window: at normal speed, a demo), in a\n"
           "                        data folder of its own unless --data-dir is given\n"
           "  --autoplay-limit S    game seconds one screen or level may take in autoplay (default 900)\n"
           "  --reset-progress      start over: after a confirmation, move the stored progress aside (it is\n"
           "                        kept, never deleted) and end\n"
           "  --verbose             show the log's debug lines on standard error too\n"
           "  --version             show the game's version\n"
           "  --help                show this text\n";
}

std::string fullUsage() {
    return std::string(usage()) + adnet::settingsHelp() + consent::settingsHelp() +
           analytics::settingsHelp() +
           "  --adnet, --consent and --analytics may each be given more than once: their lists are\n"
           "  merged in order, a later key winning; a key given twice in one list is an error.\n";
}

namespace {
// Succeeds only when the number fills the whole text: for "0.5s" the parse stops before the "s",
// so r.ptr differs from e. The finite check matters to the callers' range tests, because every
// comparison with NaN is false and NaN would pass them as in range.
bool parseDouble(const std::string& s, double& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto r = kb::fromChars(b, e, out);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}
// The type of `out` sets the range: unsigned long long for the seed, int for the memory, long for
// the frame count. As with parseDouble, leftover characters make it fail, so "60x" is not read as
// 60.
template <class I>
bool parseInt(const std::string& s, I& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto r = kb::fromChars(b, e, out);
    return r.ec == std::errc() && r.ptr == e;
}
}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    // The SDK options apply over defaults that depend on the whole command line: kept for the end.
    // Each may be given more than once: the lists apply in order, so a later key wins.
    std::vector<std::string> adnetTexts, consentTexts, analyticsTexts;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An empty value would quietly mean the default (the home folder's data, no script), so it
        // is as wrong as a missing one.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            // Stepping i here makes the loop skip the value. Whatever follows is taken as it
            // stands, even if it looks like an option: "--script --headless" names a script called
            // "--headless" and does not turn headless on.
            out = args[++i];
            if (out.empty()) error = a + " needs a value, not an empty text";
            return !out.empty();
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--reset-progress") {
            o.resetProgress = true;
        } else if (a == "--frame-step") {
            if (!value(v)) return std::nullopt;
            // The value is parsed straight into the result, which does no harm on failure because
            // `o` is dropped with the early return. Both ends are allowed: 0.0001 and 1 pass, 0
            // and 1.5 do not.
            if (!parseDouble(v, o.frameStep) || o.frameStep < kMinFrameStep || o.frameStep > 1) {
                error = "--frame-step needs seconds from 0.0001 to 1, not \"" + v + "\"";
                return std::nullopt;
            }
            // Set even when the value equals the default, so a step asked for can be told from one
            // left alone.
            o.frameStepGiven = true;
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            unsigned long long s = 0;
            if (!parseInt(v, s)) {
                error = "--seed needs a whole number, not \"" + v + "\"";
                return std::nullopt;
            }
            o.seed = s;
        } else if (a == "--script") {
            if (!value(o.script)) return std::nullopt;
        } else if (a == "--assets") {
            if (!value(o.assetsDir)) return std::nullopt;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (a == "--device-ram") {
            if (!value(v)) return std::nullopt;
            int mb = 0;
            if (!parseInt(v, mb) || mb <= 0) {
                error = "--device-ram needs megabytes above 0, not \"" + v + "\"";
                return std::nullopt;
            }
            o.deviceRamMB = mb;
        } else if (a == "--clock") {
            if (!value(o.clock)) return std::nullopt;
            // The parsed time serves only as a check; Options carries the text itself, which has
            // to be parsed again where it is used.
            LocalClock::time_point t;
            bool outside = false;
            if (!LocalClock::parseIso(o.clock, t, &outside)) {
                // `outside` picks the message: a date beyond the range is told the range, and any
                // other refused text is shown the expected form.
                error = outside
                            ? "--clock needs a time from 1900-01-01T00:00:00 to 2199-12-31T23:59:59 (the "
                              "dates the game counts), not \"" +
                                  o.clock + "\""
                            : "--clock needs a local time like 2026-12-29T10:00:00, not \"" + o.clock + "\"";
                return std::nullopt;
            }
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return std::nullopt;
        } else if (a == "--screenshot-after") {
            if (!value(v)) return std::nullopt;
            if (!parseInt(v, o.screenshotAfter) || o.screenshotAfter < 1) {
                error = "--screenshot-after needs a number of frames, 1 or more, not \"" + v + "\"";
                return std::nullopt;
            }
        } else if (a == "--fullscreen" || a == "--windowed") {
            // Unset means neither option was given, which differs from false. When both are given,
            // the later one wins.
            o.fullscreen = a == "--fullscreen";
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--autoplay-limit") {
            if (!value(v)) return std::nullopt;
            if (!parseDouble(v, o.autoplayLimit) || o.autoplayLimit <= 0) {
                error = "--autoplay-limit needs game seconds above 0, not \"" + v + "\"";
                return std::nullopt;
            }
        } else if (a == "--adnet") {
            if (!value(v)) return std::nullopt;
            // Only collected here. Parsing at once would let the defaults set after the loop
            // overwrite what the player asked for.
            adnetTexts.push_back(v);
        } else if (a == "--consent") {
            if (!value(v)) return std::nullopt;
            consentTexts.push_back(v);
        } else if (a == "--analytics") {
            if (!value(v)) return std::nullopt;
            analyticsTexts.push_back(v);
        } else {
            // Bare words end up here too, as there are no positional arguments. One such word
            // fails the whole line, even next to --help.
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    if (o.headless && !o.screenshot.empty()) {
        error = "--screenshot needs a window: start without --headless";
        return std::nullopt;
    }
    // A reset ends the run, so options that would play, run a script or take a picture contradict
    // it. --headless is still allowed with it.
    if (o.resetProgress && (o.autoplay || !o.script.empty() || !o.screenshot.empty())) {
        error = "--reset-progress only resets: start the game again afterwards";
        return std::nullopt;
    }
    if (o.autoplay && !o.script.empty()) {
        error = "--autoplay plays the game itself: it cannot also run --script";
        return std::nullopt;
    }
    // The game's own frequency cap on interstitials, as a publisher sets it at the network.
    o.adnet.interstitialGap = adnet::kGameInterstitialGap;
    o.adnet.interstitialStart = adnet::kGameInterstitialStart;
    // Decided after the loop because all three flags must be final. --screenshot alone still
    // counts as having a player at the window. These are only defaults: the texts parsed below may
    // change them again.
    if (!o.headless && o.script.empty() && !o.autoplay) {
        // A player at the window closes the ads and answers the consent form.
        o.adnet.autoClose = 0;
        o.consent.answer = consent::Settings::Answer::Wait;
    }
    // One row for each SDK: the option's name for messages, its texts, and a parser that writes
    // into `o`. The rows hold references to locals of this function, so the table must not outlive
    // the call.
    const struct {
        const char* option;
        const std::vector<std::string>& texts;
        std::function<std::optional<std::string>(const std::string&)> parse;
    } sdks[] = {
        {"--adnet", adnetTexts, [&](const std::string& t) { return adnet::parseSettings(t, o.adnet); }},
        {"--consent", consentTexts,
         [&](const std::string& t) { return consent::parseSettings(t, o.consent); }},
        {"--analytics", analyticsTexts,
         [&](const std::string& t) { return analytics::parseSettings(t, o.analytics); }},
    };
    // Goes in table order, not command line order: all --adnet texts come before any --consent
    // text. Within one option the given order holds, which is what lets a later key win.
    for (const auto& sdk : sdks) {
        for (const std::string& text : sdk.texts) {
            // A parser returns a message when it refuses a text and nothing when it accepts it.
            // The option's name is put in front, so the player sees which list was wrong.
            if (auto bad = sdk.parse(text)) {
                error = std::string(sdk.option) + " " + *bad;
                return std::nullopt;
            }
        }
    }
    return o;
}

}  // namespace kb::app
