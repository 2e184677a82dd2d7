/*
 * Carries playback requests from the game thread to the device thread and turns them into samples.
 * The game-side calls pack a Command and queue it; Mix drains the queue through Apply, then adds
 * each unpaused voice to a cleared buffer. A voice slot is free exactly when its clip is empty,
 * and End empties it, passing the clip to the queue that Collect drains. The voices are touched
 * without a lock, so Apply and the voice methods must stay on the device thread.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

// MixVoice divides by the rate, so it is kept at 1 or more.
Mixer::Mixer(int outputRate) : outputRate_(std::max(outputRate, 1)) {}

void Mixer::Send(Command& c) {
    // A full queue leaves the command intact, so its clip reference is dropped by the caller on
    // the game thread; the request itself is lost and counted.
    if (!commands_.Push(c)) ++dropped_;
}

void Mixer::Play(std::uint32_t source, AudioClipPtr clip, bool loop, double startSeconds, VoiceParams params, bool paused) {
    Command c{Op::Play, source, std::move(clip), loop, paused, std::max(0.0, startSeconds), 1.0f, params};
    Send(c);
}

void Mixer::PlayOneShot(std::uint32_t source, AudioClipPtr clip, float volumeScale, VoiceParams params, bool paused) {
    Command c{Op::OneShot, source, std::move(clip), false, paused, 0.0, std::max(0.0f, volumeScale), params};
    Send(c);
}

void Mixer::Stop(std::uint32_t source) {
    Command c{Op::Stop, source};
    Send(c);
}

void Mixer::SetPaused(std::uint32_t source, bool paused) {
    Command c{Op::Pause, source};
    c.paused = paused;
    Send(c);
}

void Mixer::SetParams(std::uint32_t source, VoiceParams params) {
    Command c{Op::Params, source};
    c.params = params;
    Send(c);
}

void Mixer::SetMasterVolume(float volume) {
    Command c{Op::Master};
    c.scale = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
    Send(c);
}

void Mixer::Collect() {
    AudioClipPtr clip;
    while (finished_.Pop(clip)) clip.reset();
}

// ---- device thread ----------------------------------------------------------------------------

void Mixer::End(Voice& v) {
    // Should the game stall long enough to fill the return queue, freeing here beats leaking.
    if (v.clip && !finished_.Push(v.clip)) v.clip.reset();
    v.clip.reset();
    v.source = 0;
    v.stopping = false;
}

// Takes the first empty slot, else ends the one-shot with the lowest start number. Main voices are
// never taken, so 64 of them make this return null and the new sound is dropped.
Mixer::Voice* Mixer::FreeVoice(bool stealOneShot) {
    Voice* oldest = nullptr;
    for (Voice& v : voices_) {
        if (!v.clip) return &v;
        if (stealOneShot && v.oneShot && (!oldest || v.started < oldest->started)) oldest = &v;
    }
    if (oldest) End(*oldest);
    return oldest;
}

void Mixer::Start(Voice& v, Command& c, bool oneShot) {
    End(v);
    v.source = c.source;
    v.clip = std::move(c.clip);
    v.oneShot = oneShot;
    v.loop = c.loop;
    v.paused = c.paused;
    // Seconds become clip samples: 2.5 s at 44100 Hz is 110250, which a looping one-second clip
    // wraps to 22050 below. Apply has already refused empty clips, for which the fmod would give
    // NaN.
    v.position = c.start * v.clip->frequency();
    const double n = static_cast<double>(v.clip->samples());
    if (v.position >= n) {
        if (!v.loop) {
            End(v); // started past its end: nothing left to hear
            return;
        }
        v.position = std::fmod(v.position, n);
    }
    v.scale = c.scale;
    v.target = c.params;
    // Starts at its gain at once: a fade-in would blur the attack of a click.
    v.gainLeft = v.target.gainLeft * v.scale * master_;
    v.gainRight = v.target.gainRight * v.scale * master_;
    v.started = ++startCounter_;
}

void Mixer::Apply(Command& c) {
    switch (c.op) {
    case Op::Play: {
        if (!c.clip || c.clip->samples() == 0) break;
        Voice* voice = nullptr;
        // A voice still fading after Stop is passed over, so a Stop and Play in one block let the
        // old sound fade while the new one takes another slot.
        for (Voice& v : voices_)
            if (v.clip && v.source == c.source && !v.oneShot && !v.stopping) voice = &v;
        if (!voice) voice = FreeVoice(true);
        if (voice) Start(*voice, c, false);
        break;
    }
    case Op::OneShot:
        if (!c.clip || c.clip->samples() == 0) break;
        if (Voice* voice = FreeVoice(true)) Start(*voice, c, true);
        break;
    case Op::Stop:
        for (Voice& v : voices_) {
            if (!v.clip || v.source != c.source) continue;
            // Mix skips paused voices, so a fade would not run and the slot would stay taken.
            if (v.paused) End(v); // silent already
            else v.stopping = true;
        }
        break;
    case Op::Pause:
        for (Voice& v : voices_)
            if (v.clip && v.source == c.source && !v.stopping) v.paused = c.paused;
        break;
    case Op::Params:
        for (Voice& v : voices_)
            if (v.clip && v.source == c.source && !v.stopping) v.target = c.params;
        break;
    case Op::Master: master_ = c.scale; break;
    }
    c.clip.reset(); // only ever an empty pointer by now, or a clip a voice refused
}

void Mixer::MixVoice(Voice& v, float* out, int frames) {
    const std::vector<float>& data = v.clip->data();
    const double n = static_cast<double>(data.size());
    // Clip samples per output frame: pitch 1.5 on a 44100 Hz clip at 48000 Hz output gives about
    // 1.378.
    const double step = std::clamp(v.target.pitch, 0.0f, 4.0f) * v.clip->frequency() / outputRate_;
    const float toLeft = v.stopping ? 0.0f : v.target.gainLeft * v.scale * master_;
    const float toRight = v.stopping ? 0.0f : v.target.gainRight * v.scale * master_;
    if (step <= 0.0 || (v.stopping && v.gainLeft == 0.0f && v.gainRight == 0.0f)) {
        if (v.stopping) {
            End(v);
            return;
        }
        // A frozen voice would only put a constant offset on the speakers.
        v.gainLeft = toLeft;
        v.gainRight = toRight;
        return;
    }
    const float dl = (toLeft - v.gainLeft) / static_cast<float>(frames);
    const float dr = (toRight - v.gainRight) / static_cast<float>(frames);
    for (int f = 0; f < frames; ++f) {
        const auto i = static_cast<std::size_t>(v.position);
        const float frac = static_cast<float>(v.position - static_cast<double>(i));
        const float a = data[i];
        const float b = i + 1 < data.size() ? data[i + 1] : (v.loop ? data[0] : 0.0f);
        const float s = a + (b - a) * frac;
        v.gainLeft += dl;
        v.gainRight += dr;
        out[2 * f] += s * v.gainLeft;
        out[2 * f + 1] += s * v.gainRight;
        v.position += step;
        if (v.position >= n) {
            if (!v.loop) {
                End(v);
                return;
            }
            // Keeps the fraction, 44100.4 becoming 0.4 in a one-second clip, and copes with a step
            // longer than the clip.
            v.position = std::fmod(v.position, n);
        }
    }
    // Set exactly, since the added steps leave rounding error that would carry into the next
    // block.
    v.gainLeft = toLeft;
    v.gainRight = toRight;
    if (v.stopping) End(v);
}

void Mixer::Mix(float* stereo, int frames) {
    Command c;
    while (commands_.Pop(c)) Apply(c);
    // Commands are applied even for an empty block, but MixVoice divides by the frame count.
    if (frames <= 0) return;
    std::fill(stereo, stereo + 2 * frames, 0.0f);
    for (Voice& v : voices_)
        if (v.clip && !v.paused) MixVoice(v, stereo, frames);
    for (int i = 0; i < 2 * frames; ++i) stereo[i] = std::clamp(stereo[i], -1.0f, 1.0f);
}

} // namespace engine
