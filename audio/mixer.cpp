/*
 * Mixes looped and one-shot voices of shared waves, and queued 16-bit PCM streams, into
 * interleaved stereo float buffers that render fills. Voices sit at absolute output frames:
 * lineOffset_ maps the caller's clock onto the count of frames rendered, and render re-anchors it
 * through followClock when given a clock. One mutex guards voices, streams, that count, the offset
 * and cueEnd_, the end of sounds cued after feedback. The played signal and stream events fire
 * only after render releases that mutex.
 */
#include "audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace ulvora {

// Volume is in hundredths of a decibel: -600 gives 10^(-0.3), about 0.5; anything at or above 0 is
// full gain.
double amplitudeOf(int volume) {
    if (volume <= kSilentVolume) return 0.0;
    if (volume >= 0) return 1.0;
    return std::pow(10.0, volume / 2000.0);
}

// --- PcmStream ------------------------------------------------------------

PcmStream::PcmStream(int sourceRate, int deviceRate, StreamEvents events)
    : step_(std::clamp<std::int64_t>(sourceRate, 1,
                                     std::int64_t{deviceRate} * Mixer::kMaxRateFactor)),
      unit_(deviceRate),
      fadeFrames_(std::max(1, deviceRate / 1000)),
      events_(std::move(events)) {}

// Samples are scaled by 1/32768, so -32768 becomes -1.0 and 32767 just under 1.0.
void PcmStream::push(std::span<const std::int16_t> samples) {
    // Converted before locking: the audio thread waits for this lock.
    std::vector<float> converted(samples.size());
    std::transform(samples.begin(), samples.end(), converted.begin(),
                   [](std::int16_t s) { return static_cast<float>(s) / 32768.0f; });
    bool first = false;
    {
        const std::lock_guard lock(mutex_);
        // After finish() or cut(), further samples are dropped.
        if (finished_ || cut_) return;
        // The activity notice goes out whenever the queue passes from empty to holding samples,
        // not just on the first push, and after the lock is released.
        first = queue_.empty() && !converted.empty();
        queue_.insert(queue_.end(), converted.begin(), converted.end());
    }
    if (first && notices_) notices_->tell(&OutputNotices::activity);
}

void PcmStream::finish() {
    const std::lock_guard lock(mutex_);
    finished_ = true;
}

// Only the first cut is announced; the next mixInto fades out what is queued.
void PcmStream::cut() {
    {
        const std::lock_guard lock(mutex_);
        if (cut_) return;
        cut_ = true;
    }
    if (notices_) notices_->tell(&OutputNotices::cut);
}

// Resampling is fixed-point: phase_ grows by step_ (the source rate) each output frame and one
// source sample is dropped per unit_ (the output rate), so a 24,000 Hz stream at 48,000 Hz moves
// half a sample per frame. Runs from render under the mixer's lock, adding into the buffer.
PcmStream::Mixed PcmStream::mixInto(std::span<float> stereo) {
    const std::lock_guard lock(mutex_);
    Mixed mixed;
    // Keeps phase_ below unit_ while samples remain: a phase of 50,000 with unit_ 48,000 drops one
    // sample and leaves 2,000.
    const auto dropPlayed = [this] {
        while (phase_ >= unit_ && !queue_.empty()) {
            queue_.pop_front();
            phase_ -= unit_;
        }
    };
    const std::size_t frames = stereo.size() / 2;
    if (cut_) {
        // Faded out within a millisecond rather than dropped mid-wave: a key
        // that cuts speech must not click.
        const std::size_t fade = std::min(frames, static_cast<std::size_t>(fadeFrames_));
        // A stream that never sounded is cleared silently; otherwise gain falls linearly, over 48
        // frames from 47/48 to 0, stopping early when fewer than two samples are left to
        // interpolate.
        for (std::size_t frame = 0; started_ && frame < fade; ++frame) {
            dropPlayed();
            if (queue_.size() < 2) break;
            const float fraction = static_cast<float>(phase_) / static_cast<float>(unit_);
            const float gain = 1.0f - static_cast<float>(frame + 1) / static_cast<float>(fade);
            const float sample = (queue_[0] + (queue_[1] - queue_[0]) * fraction) * gain;
            stereo[2 * frame] += sample;
            stereo[2 * frame + 1] += sample;
            phase_ += step_;
        }
        queue_.clear();
        mixed.end = StreamEnd::Cut;
        return mixed;
    }
    for (std::size_t frame = 0; frame < frames; ++frame) {
        dropPlayed();
        const float fraction = static_cast<float>(phase_) / static_cast<float>(unit_);
        float sample = 0.0f;
        // With one sample left it is played exactly when phase_ is 0, or faded toward zero after
        // finish(); otherwise the frame stays silent and phase_ does not advance, so a starved
        // stream resumes where it stopped.
        if (queue_.size() >= 2) {
            sample = queue_[0] + (queue_[1] - queue_[0]) * fraction;
        } else if (queue_.size() == 1 && (phase_ == 0 || finished_)) {
            sample = queue_[0] * (1.0f - fraction);  // toward the silence after the end
        } else if (finished_) {
            // Ends mid-buffer; the frames after it are left as they were.
            mixed.end = StreamEnd::Finished;
            return mixed;
        } else {
            continue;  // the engine has not caught up: wait in silence
        }
        // Marks the first audible frame, for onFirstSample in render.
        if (!started_) {
            started_ = true;
            mixed.started = true;
        }
        stereo[2 * frame] += sample;
        stereo[2 * frame + 1] += sample;
        phase_ += step_;
    }
    dropPlayed();
    // Said now rather than one buffer later, when the end fell on the buffer's end.
    if (finished_ && queue_.empty()) mixed.end = StreamEnd::Finished;
    return mixed;
}

// --- Mixer ------------------------------------------------------------------

Mixer::Mixer(int deviceRate)
    : deviceRate_(deviceRate), fadeFrames_(std::max(1, deviceRate / 1000)) {
    // fadeFrames_, set above, is one millisecond of frames and at least 1, 48 at 48,000 Hz.
    if (deviceRate < 1) throw std::invalid_argument("the output rate must be positive");
}

double Mixer::clampRate(double rate) const {
    // NaN is caught first because every comparison std::clamp makes is false for it; infinities
    // clamp to the bounds.
    if (std::isnan(rate)) return 1.0;
    return std::clamp(rate, 1.0, static_cast<double>(deviceRate_) * kMaxRateFactor);
}

std::int64_t Mixer::framesRendered() const {
    const std::lock_guard lock(mutex_);
    return rendered_;
}

std::int64_t Mixer::startFor(std::int64_t clock) const {
    // Without an offset (before a render with a clock, or after restartLine) a sound starts at the
    // next frame to render.
    return lineOffset_ ? notBefore(clock + *lineOffset_) : rendered_;
}

void Mixer::followClock(std::int64_t clock, std::int64_t frames) {
    // The offset maps the clock to the frame just after this buffer and is kept only while voices
    // play and the mapped frame stays between that frame and kMaxLead buffers past it. With
    // rendered_ 96,000, 384 frames and clock 95,000 it becomes 1,384, so a sound asked for at
    // 95,000 starts at 96,384.
    const std::int64_t unmixed = rendered_ + frames;  // the first frame after this buffer
    if (!lineOffset_ || voices_.empty() || clock + *lineOffset_ < unmixed ||
        clock + *lineOffset_ > unmixed + kMaxLead * frames) {
        lineOffset_ = unmixed - clock;
    }
}

std::int64_t Mixer::place(std::int64_t clock, Cue cue, std::int64_t length) {
    // Cued sounds start no earlier than the end of earlier cued ones; one of known length pushes
    // that end on, an endless loop (-1) does not, and Cue::Now neither reads nor moves it.
    std::int64_t start = startFor(clock);
    if (cue == Cue::AfterFeedback) {
        start = std::max(start, cueEnd_);
        if (length >= 0) cueEnd_ = start + length;
    }
    return start;
}

void Mixer::startLooped(const std::vector<Looped>& notes, int volume, std::int64_t frames,
                        std::int64_t clock, Cue cue) {
    const float gain = static_cast<float>(amplitudeOf(volume));
    {
        const std::lock_guard lock(mutex_);
        const std::int64_t start = place(clock, cue, frames);
        // A negative frame count loops until stopped; each voice keeps the clock it was asked at,
        // which stopWaves measures from, and null waves are skipped.
        const std::int64_t end = frames < 0 ? kForever : start + frames;
        for (const auto& note : notes) {
            if (!note.wave) continue;
            const double rate = clampRate(note.rate);
            voices_.push_back({note.wave, rate, rate / deviceRate_, volume, gain, true, frames >= 0,
                               start, end, clock, nullptr});
        }
    }
    tellActivity();
}

OneShot Mixer::playOnce(std::shared_ptr<const Wave> wave, int volume, std::int64_t clock, Cue cue) {
    OneShot shot;
    // A null wave gives a OneShot with no flag and no voice.
    if (!wave) return shot;  // nothing to play: already over
    shot.played_ = std::make_shared<std::atomic<bool>>(false);
    const double rate = clampRate(wave->sampleRate);
    const double step = rate / deviceRate_;
    // length is the fewest frames whose positions k * step are all below the wave's size: 100
    // samples at step 0.5 give 200 frames, the last at 99.5; the two loops undo rounding in the
    // division.
    const auto size = static_cast<double>(wave->samples.size());
    // The frames whose wave position k * step still lies inside the wave.
    auto length = static_cast<std::int64_t>(std::ceil(size / step));
    while (length > 1 && static_cast<double>(length - 1) * step >= size) --length;
    while (static_cast<double>(length) * step < size) ++length;

    const float gain = static_cast<float>(amplitudeOf(volume));
    {
        const std::lock_guard lock(mutex_);
        const std::int64_t start = place(clock, cue, length);
        shot.endFrame_ = start + length;
        voices_.push_back({std::move(wave), rate, step, volume, gain, false, false, start,
                           shot.endFrame_, clock, shot.played_});
    }
    tellActivity();
    return shot;
}

// A voice not yet started at the cut point becomes empty, so render removes it unheard; one ending
// within a fade of that point is left whole; any other ends fadeFrames_ later, e.g. a cut at 1,000
// with 48 fade frames ends it at 1,048.
void Mixer::cutVoice(Voice& voice, std::int64_t at) const {
    at = notBefore(at);
    if (voice.startFrame >= at) {
        voice.endFrame = voice.startFrame;  // removed at the next render, unheard
        return;
    }
    if (at >= voice.endFrame - fadeFrames_) return;  // it ends by then anyway
    voice.endFrame = at + fadeFrames_;
    voice.fadeAtEnd = true;
}

void Mixer::stopWaves(const std::vector<std::string>& names, std::int64_t clock) {
    bool cut = false;
    {
        const std::lock_guard lock(mutex_);
        for (auto& voice : voices_) {
            if (std::find(names.begin(), names.end(), voice.wave->name) == names.end()) continue;
            // The stop lands as far into the voice as the clock has run since it was asked for, so
            // a re-anchored line offset does not move it; the kForever test keeps the sum from
            // overflowing.
            const std::int64_t lasted = std::max<std::int64_t>(0, clock - voice.askedClock);
            const std::int64_t end = voice.endFrame;
            cutVoice(voice,
                     voice.startFrame > kForever - lasted ? kForever : voice.startFrame + lasted);
            cut = cut || voice.endFrame != end;
        }
    }
    // Only a stop that shortened some voice is announced.
    if (cut) notices_->tell(&OutputNotices::cut);
}

void Mixer::stop(const OneShot& shot) {
    const std::lock_guard lock(mutex_);
    for (auto& voice : voices_) {
        // Looped voices have no flag, so they never match.
        if (!voice.played || voice.played != shot.played_) continue;
        cutVoice(voice, rendered_);
        // Never begun, it is over now: whoever gave up waiting sees it so.
        if (voice.endFrame <= voice.startFrame) voice.played->store(true);
    }
}

bool Mixer::waitPlayed(const OneShot& shot, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    // The predicate is checked under mutex_, which render holds while setting flags before it
    // notifies; false means the deadline passed.
    return playedSignal_.wait_until(lock, deadline, [&shot] { return shot.played(); });
}

std::shared_ptr<PcmStream> Mixer::openStream(int sourceRate, StreamEvents events) {
    auto stream = std::make_shared<PcmStream>(sourceRate, deviceRate_, std::move(events));
    stream->notices_ = notices_;
    {
        const std::lock_guard lock(mutex_);
        // A stream opened after cued feedback waits for that feedback to end.
        stream->notBefore_ = cueEnd_;
        streams_.push_back(stream);
    }
    tellActivity();
    return stream;
}

bool Mixer::hasVoices() const {
    const std::lock_guard lock(mutex_);
    return !voices_.empty();
}

bool Mixer::idle() const {
    const std::lock_guard lock(mutex_);
    return voices_.empty() && streams_.empty();
}

void Mixer::setActivityHandler(std::function<void()> handler) {
    const std::lock_guard lock(notices_->mutex);
    notices_->activity = std::move(handler);
}

void Mixer::setCutHandler(std::function<void()> handler) {
    const std::lock_guard lock(notices_->mutex);
    notices_->cut = std::move(handler);
}

void Mixer::restartLine() {
    const std::lock_guard lock(mutex_);
    // Until the next render with a clock, startFor falls back to rendered_.
    lineOffset_.reset();
}

void Mixer::mixVoice(const Voice& voice, std::span<float> stereo, std::int64_t first) const {
    const auto frames = static_cast<std::int64_t>(stereo.size() / 2);
    // Only the overlap of the voice's frames with this buffer is mixed.
    const std::int64_t begin = std::max(voice.startFrame, first);
    const std::int64_t end = std::min(voice.endFrame, first + frames);
    if (begin >= end) return;

    const std::vector<float>& samples = voice.wave->samples;
    const std::size_t size = samples.size();
    // Placed from the voice's start each buffer, so that rounding never
    // builds up over a long note.
    double position = static_cast<double>(begin - voice.startFrame) * voice.step;
    // At step 0.5, a buffer starting 1,000 frames into the voice starts at sample 500; loops wrap
    // into the wave.
    if (voice.looped) position = std::fmod(position, static_cast<double>(size));
    const auto fade = static_cast<float>(fadeFrames_);

    for (std::int64_t frame = begin; frame < end; ++frame) {
        const auto index = static_cast<std::size_t>(position);
        const float fraction = static_cast<float>(position - static_cast<double>(index));
        const float here = samples[index];
        float next = 0.0f;
        // Past a one-shot's last sample it interpolates toward silence; a loop interpolates into
        // its first sample.
        if (index + 1 < size) {
            next = samples[index + 1];
        } else if (voice.looped) {
            next = samples[0];
        }
        float gain = voice.gain;
        const std::int64_t remaining = voice.endFrame - frame;
        // remaining counts down to endFrame, so gain falls from 47/48 to 1/48 over the last 48
        // frames.
        if (voice.fadeAtEnd && remaining < fadeFrames_) {
            gain *= static_cast<float>(remaining) / fade;
        }
        const float value = (here + (next - here) * fraction) * gain;
        const auto at = static_cast<std::size_t>(frame - first) * 2;
        stereo[at] += value;
        stereo[at + 1] += value;
        position += voice.step;
        if (voice.looped) {
            while (position >= static_cast<double>(size)) position -= static_cast<double>(size);
        }
    }
}

void Mixer::render(std::span<float> stereo, std::optional<std::int64_t> clock) {
    // Zeroed because voices and streams add into the buffer.
    std::fill(stereo.begin(), stereo.end(), 0.0f);
    const auto frames = static_cast<std::int64_t>(stereo.size() / 2);
    std::vector<std::pair<std::shared_ptr<PcmStream>, PcmStream::Mixed>> happened;
    bool anyPlayed = false;
    {
        const std::lock_guard lock(mutex_);
        if (clock) followClock(*clock, frames);
        const std::int64_t first = rendered_;
        for (const auto& voice : voices_) mixVoice(voice, stereo, first);
        rendered_ += frames;
        std::erase_if(voices_, [this, &anyPlayed](const Voice& voice) {
            // A voice stopped before it began goes now, however far ahead it
            // was placed: it would keep the line from coming back.
            if (voice.endFrame > rendered_ && voice.endFrame > voice.startFrame) return false;
            // A finished one-shot's flag is set here, under the lock waitPlayed checks.
            if (voice.played) {
                voice.played->store(true);
                anyPlayed = true;
            }
            return true;
        });
        for (auto& stream : streams_) {
            // A stream waiting for cued feedback mixes from its frame on (or,
            // cut meanwhile, ends without a sound).
            const std::int64_t wait =
                std::clamp<std::int64_t>(stream->notBefore_ - first, 0, frames);
            // With notBefore_ 100 frames into a 384-frame buffer the stream mixes from frame 100;
            // past the buffer the span is empty, so only a cut or drained finished stream reports
            // anything.
            const PcmStream::Mixed mixed =
                stream->mixInto(stereo.subspan(static_cast<std::size_t>(2 * wait)));
            if (mixed.started || mixed.end) happened.emplace_back(stream, mixed);
        }
        // Streams that reported an end are dropped; those that only started stay.
        std::erase_if(streams_, [&happened](const auto& stream) {
            return std::any_of(happened.begin(), happened.end(), [&stream](const auto& event) {
                return event.first == stream && event.second.end.has_value();
            });
        });
    }
    // Clamped after mixing, since voices and streams summed can leave [-1, 1].
    for (float& sample : stereo) sample = std::clamp(sample, -1.0f, 1.0f);
    if (anyPlayed) playedSignal_.notify_all();
    // Stream events run after mutex_ is released, so a handler that calls the mixer does not wait
    // on a lock render holds.
    for (const auto& [stream, mixed] : happened) {
        if (mixed.started && stream->events_.onFirstSample) stream->events_.onFirstSample();
        if (mixed.end && stream->events_.onEnd) stream->events_.onEnd(*mixed.end);
    }
}

std::vector<Mixer::VoiceInfo> Mixer::voices() const {
    const std::lock_guard lock(mutex_);
    std::vector<VoiceInfo> info;
    for (const auto& voice : voices_) {
        if (voice.endFrame <= voice.startFrame) continue;  // stopped before it began
        info.push_back({voice.wave->name, voice.rate, voice.volume, voice.looped, voice.startFrame,
                        voice.endFrame});
    }
    return info;
}

}  // namespace ulvora
