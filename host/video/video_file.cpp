/*
 * Encodes a run of screen pictures and speaker tones into one video file. The constructor picks
 * the container by the path's ending and opens the video encoder. Each frame() holds its picture
 * back as pending until a later, different one tells how long it was shown, and only then is it
 * encoded. finish() ends the last picture, drains the encoder, renders the sound and muxes the
 * packets, which until then all stay in memory. The State's error is shared by all steps: once it
 * is set, the later ones do nothing.
 */
#include "host/video/video_file.h"

#include "host/message_name.h"
#include "host/output_file.h"

#include "host/video/av_library.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace host {

namespace {

// Opened by the VideoFile before anything else here runs.
const AvLibrary& av() {
    // Dereferenced unchecked: the constructor sets an error when the libraries do not open, and
    // with an error set no step gets as far as a call through here.
    return *av_library();
}

// The video's time base: its pts and durations count milliseconds.
constexpr AVRational kMs{1, 1000};
constexpr int kSampleRate = 48000;
constexpr float kLoudness = 0.25f;

// What each ending writes. The lossless one keeps the picture's RGB as it
// is; the others take 4:2:0, what every player plays.
struct Container {
    std::string_view ending;
    const char* muxer;
    const char* video[2]; // encoders by name, the first libavcodec has
    const char* audio;
    bool lossless;
};

constexpr Container kContainers[] = {
    {".mp4", "mp4", {"libx264", "mpeg4"}, "aac", false},
    {".webm", "webm", {"libvpx-vp9", nullptr}, "libopus", false},
    {".mkv", "matroska", {"ffv1", nullptr}, "flac", true},
};

// Points into the table above, or is null for an ending not in it.
const Container* container_for(std::string_view path) {
    for (const Container& c : kContainers)
        if (name_has_ending(path, c.ending)) return &c;
    return nullptr;
}

std::string av_text(int err) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av().av_strerror(err, buf, sizeof buf);
    return buf;
}

// FFmpeg's free functions take a pointer's address and set it to null; in these deleters that is
// just the parameter's own copy.
struct PacketFree {
    void operator()(AVPacket* p) const { av().av_packet_free(&p); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;

struct CodecFree {
    void operator()(AVCodecContext* c) const { av().avcodec_free_context(&c); }
};
using Codec = std::unique_ptr<AVCodecContext, CodecFree>;

struct FrameFree {
    void operator()(AVFrame* f) const { av().av_frame_free(&f); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;

// Sends `frame` (null: the end) and keeps what comes out.
int encode(AVCodecContext* c, const AVFrame* frame, std::vector<Packet>& out) {
    // Every call drains the encoder until it wants more input, so there is room for the next frame
    // here.
    int r = av().avcodec_send_frame(c, frame);
    if (r < 0) return r;
    for (;;) {
        Packet p(av().av_packet_alloc());
        r = av().avcodec_receive_packet(c, p.get());
        // EAGAIN means that another frame is needed first, EOF that the encoder is drained after
        // the null frame. Both are a normal end.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return 0;
        if (r < 0) return r;
        out.push_back(std::move(p));
    }
}

// The square wave of the speaker's tones, sample by sample.
class ToneWave {
  public:
    explicit ToneWave(std::span<const HeadlessHost::Beep> tones) : tones_(tones) {}
    // Must be asked for rising sample numbers, with tones sorted by time: next_ moves only forward
    // past tones that have ended. Gaps and the time after the last tone give 0.
    float at(uint64_t n) {
        while (next_ < tones_.size() && end_of(tones_[next_]) <= n) ++next_;
        if (next_ == tones_.size()) return 0;
        const HeadlessHost::Beep& t = tones_[next_];
        const uint64_t start = t.start_us * kSampleRate / 1'000'000;
        if (n < start) return 0;
        // Counts the half periods since the tone began, even ones high and odd ones low. At 1000
        // Hz samples 0 to 23 give 0 and are high, and sample 24 gives 24 * 2 * 1000 / 48000 = 1
        // and is low.
        return ((n - start) * 2 * t.hz / kSampleRate) % 2 ? -kLoudness : kLoudness;
    }

  private:
    std::span<const HeadlessHost::Beep> tones_;
    size_t next_ = 0;
    // The first sample after the tone, rounded like the start, so that tones that follow on
    // directly neither overlap nor leave a gap. A tone at 500 us for 1000 us covers samples 24 to
    // 71.
    static uint64_t end_of(const HeadlessHost::Beep& t) {
        return (t.start_us + t.length_us) * kSampleRate / 1'000'000;
    }
};

// libavformat's write callback: the byte count or a negative error, with opaque being the
// OutputFile given to avio_alloc_context().
int write_packet(void* opaque, uint8_t* buf, int size) {
    return static_cast<OutputFile*>(opaque)->write(buf, size_t(size)) ? size : AVERROR(EIO);
}

int64_t seek(void* opaque, int64_t offset, int whence) {
    std::FILE* f = static_cast<OutputFile*>(opaque)->stream();
    // Here the size is asked for, not a move, so the position is put back for the writes that
    // follow.
    if (whence & AVSEEK_SIZE) {
        const off_t at = ftello(f);
        if (fseeko(f, 0, SEEK_END) != 0) return AVERROR(errno);
        const off_t size = ftello(f);
        fseeko(f, at, SEEK_SET);
        return size;
    }
    // The force flag is only a hint of FFmpeg's, which fseeko() would not understand.
    if (fseeko(f, offset, whence & ~AVSEEK_FORCE) != 0) return AVERROR(errno);
    return ftello(f);
}

} // namespace

struct VideoFile::State {
    std::string path, error;
    const Container* container = nullptr;
    const AVOutputFormat* format = nullptr;
    int width = 0, height = 0;
    Codec video;
    SwsContext* sws = nullptr;
    Frame picture;
    std::vector<Packet> packets;
    // Looked up by pts, as an encoder may put packets out in another order than the pictures went
    // in.
    std::map<int64_t, int64_t> durations; // by pts, in ms
    std::vector<uint32_t> pending;        // 0x00RRGGBB, not encoded yet
    std::optional<int64_t> pending_ms;

    ~State() {
        if (sws) av().sws_freeContext(sws);
    }

    // Keeps the first failure; what goes wrong after it is mostly a consequence.
    void fail(const std::string& why) {
        if (error.empty()) error = "cannot write " + message_name(path) + ": " + why;
    }
    bool open_video();
    void encode_pending(int64_t until_ms);
    std::vector<Packet> audio(int64_t end_ms, std::span<const HeadlessHost::Beep> tones,
                              Codec& codec);
    void write(Codec& audio_codec, std::vector<Packet> audio_packets);
};

bool VideoFile::State::open_video() {
    const AVCodec* codec = nullptr;
    // The order in the table is the preference: .mp4 takes mpeg4 only when libx264 is not there.
    for (const char* name : container->video)
        if (name && !codec) codec = av().avcodec_find_encoder_by_name(name);
    if (!codec)
        return fail("libavcodec has no encoder for " + std::string(container->ending)), false;
    video.reset(av().avcodec_alloc_context3(codec));
    AVCodecContext* c = video.get();
    c->width = width;
    c->height = height;
    c->time_base = kMs;
    c->framerate = {25, 1}; // a hint for rate control; the times are the frames' own
    // On a little-endian machine a 0x00RRGGBB word lies in memory as B, G, R, 0, which is BGR0, so
    // the lossless way needs no conversion.
    c->pix_fmt = container->lossless ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_YUV420P;
    c->gop_size = 250;
    if (!container->lossless) {
        // Matches the matrix and the limited range that swscale converts to by default; with other
        // tags a player would show shifted colours.
        c->color_range = AVCOL_RANGE_MPEG;
        c->colorspace = AVCOL_SPC_SMPTE170M;
        c->color_primaries = AVCOL_PRI_SMPTE170M;
        c->color_trc = AVCOL_TRC_SMPTE170M;
    }
    // Such containers keep the codec's headers apart from the packets. The encoder has to know
    // before it is opened, like all the settings here.
    if (format->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const std::string_view name = codec->name;
    if (name == "libx264") {
        av().av_opt_set(c->priv_data, "preset", "medium", 0);
        av().av_opt_set(c->priv_data, "crf", "18", 0);
    } else if (name == "libvpx-vp9") {
        // With a bit rate of 0 the crf alone steers VP9, as constant quality; otherwise the rate
        // would be a cap.
        c->bit_rate = 0;
        av().av_opt_set(c->priv_data, "crf", "30", 0);
        av().av_opt_set(c->priv_data, "deadline", "good", 0);
        av().av_opt_set(c->priv_data, "cpu-used", "4", 0);
        av().av_opt_set(c->priv_data, "row-mt", "1", 0);
    } else if (name == "mpeg4") {
        // Asks for a fixed quantiser of 3, given in FFmpeg's lambda units.
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * 3;
    }
    if (const int r = av().avcodec_open2(c, codec, nullptr); r < 0)
        return fail(std::string(codec->name) + ": " + av_text(r)), false;
    picture.reset(av().av_frame_alloc());
    picture->format = c->pix_fmt;
    picture->width = width;
    picture->height = height;
    if (const int r = av().av_frame_get_buffer(picture.get(), 0); r < 0)
        return fail(av_text(r)), false;
    if (!container->lossless) {
        // The size stays the same, so only the pixel format is converted.
        sws = av().sws_getContext(width, height, AV_PIX_FMT_BGR0, width, height, AV_PIX_FMT_YUV420P,
                                  SWS_POINT, nullptr, nullptr, nullptr);
        if (!sws) return fail("no conversion to YUV 4:2:0"), false;
    }
    return true;
}

// Encodes the pending picture as shown until until_ms, if there is one and nothing has failed. It
// clears pending_ms but leaves the pixels in pending, which finish() relies on to show them once
// more.
void VideoFile::State::encode_pending(int64_t until_ms) {
    if (!pending_ms || !error.empty()) return;
    // The encoder may still hold the buffer of the picture before; this makes a new one in that
    // case, so that its pixels are not overwritten.
    if (const int r = av().av_frame_make_writable(picture.get()); r < 0) return fail(av_text(r));
    const uint8_t* rows = reinterpret_cast<const uint8_t*>(pending.data());
    const int stride = width * 4;
    if (sws) {
        av().sws_scale(sws, &rows, &stride, 0, height, picture->data, picture->linesize);
    } else {
        // Row by row, because FFmpeg may pad its lines beyond width * 4 bytes.
        for (int y = 0; y < height; ++y)
            std::memcpy(picture->data[0] + size_t(y) * picture->linesize[0],
                        rows + size_t(y) * stride, size_t(stride));
    }
    picture->pts = *pending_ms;
    // At least 1 ms: a picture at 40 shown until 75 gets 35, one that ends at 40 gets 1.
    durations[*pending_ms] = std::max<int64_t>(1, until_ms - *pending_ms);
    if (const int r = encode(video.get(), picture.get(), packets); r < 0) fail(av_text(r));
    pending_ms.reset();
}

// Renders and encodes the whole sound track up to end_ms. The encoder is handed back through codec
// because write() needs its parameters and time base.
std::vector<Packet>
VideoFile::State::audio(int64_t end_ms, std::span<const HeadlessHost::Beep> tones, Codec& codec) {
    std::vector<Packet> out;
    const AVCodec* enc = av().avcodec_find_encoder_by_name(container->audio);
    if (!enc) {
        fail(std::string("libavcodec has no encoder ") + container->audio);
        return out;
    }
    codec.reset(av().avcodec_alloc_context3(enc));
    AVCodecContext* c = codec.get();
    c->sample_rate = kSampleRate;
    c->time_base = {1, kSampleRate};
    av().av_channel_layout_default(&c->ch_layout, 1);
    c->sample_fmt = AV_SAMPLE_FMT_NONE;
    // Takes the first format in the encoder's own list that the loop below can fill. With one
    // channel, planar and packed floats lie alike in data[0].
    for (const AVSampleFormat* f = enc->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_FLTP || *f == AV_SAMPLE_FMT_FLT || *f == AV_SAMPLE_FMT_S16) {
            c->sample_fmt = *f;
            break;
        }
    if (c->sample_fmt == AV_SAMPLE_FMT_NONE) {
        fail(std::string(enc->name) + " takes no sample format of ours");
        return out;
    }
    if (format->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int r = av().avcodec_open2(c, enc, nullptr); r < 0) {
        fail(std::string(enc->name) + ": " + av_text(r));
        return out;
    }
    // Encoders that take frames of any length report 0.
    const int frame_size = c->frame_size > 0 ? c->frame_size : 4096;
    const bool short_last =
        enc->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    // 1500 ms make 72000 samples. In frames of 1024 the last has 320 left, and an encoder that
    // wants whole frames gets 1024, running 704 samples past the end.
    const uint64_t total = uint64_t(end_ms) * kSampleRate / 1000;
    ToneWave wave(tones);
    Frame f(av().av_frame_alloc());
    for (uint64_t n0 = 0; n0 < total && error.empty(); n0 += uint64_t(frame_size)) {
        const int n =
            short_last ? int(std::min<uint64_t>(uint64_t(frame_size), total - n0)) : frame_size;
        // Drops the last buffer, which the encoder may still hold, and resets the fields, so they
        // are all set anew before a buffer is asked for.
        av().av_frame_unref(f.get());
        f->format = c->sample_fmt;
        f->nb_samples = n;
        f->sample_rate = kSampleRate;
        av().av_channel_layout_copy(&f->ch_layout, &c->ch_layout);
        if (const int r = av().av_frame_get_buffer(f.get(), 0); r < 0) {
            fail(av_text(r));
            return out;
        }
        for (int i = 0; i < n; ++i) {
            const float v = wave.at(n0 + uint64_t(i));
            // A level of 0.25 becomes 8191 here.
            if (c->sample_fmt == AV_SAMPLE_FMT_S16)
                reinterpret_cast<int16_t*>(f->data[0])[i] = int16_t(v * 32767);
            else
                reinterpret_cast<float*>(f->data[0])[i] = v;
        }
        f->pts = int64_t(n0);
        if (const int r = encode(c, f.get(), out); r < 0) {
            fail(av_text(r));
            return out;
        }
    }
    if (const int r = encode(c, nullptr, out); r < 0) fail(av_text(r));
    return out;
}

// Both tracks into the container, interleaved by time.
void VideoFile::State::write(Codec& audio_codec, std::vector<Packet> audio_packets) {
    OutputFile file(path);
    if (!file.open()) {
        error = file.error();
        return;
    }
    AVFormatContext* oc = nullptr;
    if (const int r = av().avformat_alloc_output_context2(&oc, format, nullptr, nullptr); r < 0)
        return fail(av_text(r));
    // Runs on every return from here on. As closer is declared after file, it goes first, and the
    // file outlives the context that points to it.
    struct Closer {
        AVFormatContext* oc;
        ~Closer() {
            // The context does not own the buffer it was given.
            if (oc->pb) {
                // Freed through the context, since libavformat may have replaced the buffer it was
                // given.
                av().av_freep(&oc->pb->buffer);
                av().avio_context_free(&oc->pb);
            }
            av().avformat_free_context(oc);
        }
    } closer{oc};
    constexpr int kBuffer = 1 << 16;
    oc->pb = av().avio_alloc_context(static_cast<uint8_t*>(av().av_malloc(kBuffer)), kBuffer, 1,
                                     &file, nullptr, write_packet, seek);
    struct Track {
        AVCodecContext* codec;
        std::vector<Packet>* packets;
        AVStream* stream = nullptr;
        size_t next = 0;
    };
    std::vector<Track> tracks{{video.get(), &packets}};
    // Without tones there is no audio encoder, and the file gets the video track alone.
    if (audio_codec) tracks.push_back({audio_codec.get(), &audio_packets});
    for (Track& t : tracks) {
        t.stream = av().avformat_new_stream(oc, nullptr);
        av().avcodec_parameters_from_context(t.stream->codecpar, t.codec);
        // Only a wish: avformat_write_header() may set another time base, which is why packets are
        // rescaled after it.
        t.stream->time_base = t.codec->time_base;
    }
    if (const int r = av().avformat_write_header(oc, nullptr); r < 0) return fail(av_text(r));
    for (;;) {
        // Picks the track whose next packet has the earliest dts, each in its own time base: audio
        // at 1024/48000 s, about 21 ms, goes before video at 40 ms. On a tie the video, first in
        // the list, wins.
        Track* first = nullptr;
        for (Track& t : tracks) {
            if (t.next == t.packets->size()) continue;
            if (!first || av().av_compare_ts((*t.packets)[t.next]->dts, t.codec->time_base,
                                             (*first->packets)[first->next]->dts,
                                             first->codec->time_base) < 0)
                first = &t;
        }
        if (!first) break;
        AVPacket* p = (*first->packets)[first->next++].get();
        // With a stream time base of 1/1000, an audio time of 48000 samples becomes 1000.
        av().av_packet_rescale_ts(p, first->codec->time_base, first->stream->time_base);
        p->stream_index = first->stream->index;
        // Takes over the packet's data and leaves it blank; the Packet still frees the struct.
        if (const int r = av().av_interleaved_write_frame(oc, p); r < 0) return fail(av_text(r));
    }
    if (const int r = av().av_write_trailer(oc); r < 0) return fail(av_text(r));
    // The last bytes may still be in the buffer, so the file's error is looked at only after this,
    // and commit() comes last.
    av().avio_flush(oc->pb);
    if (!file.error().empty()) {
        error = file.error();
        return;
    }
    error = file.commit();
}

// Does not throw on a failure of its own but leaves the text in error(). The path is stored first
// because fail() names it, and the ending is checked before the libraries, so that an unknown one
// does not load them.
VideoFile::VideoFile(std::string path, int width, int height) : s_(std::make_unique<State>()) {
    // Failures come back as error texts; the libraries' own chatter is not ours to show.
    s_->path = std::move(path);
    s_->width = width;
    s_->height = height;
    s_->container = container_for(s_->path);
    if (!s_->container) {
        s_->fail("a video ends in " + endings());
        return;
    }
    const char* why = "";
    if (!av_library(&why)) {
        s_->fail(std::string("FFmpeg's libraries cannot be opened: ") + why);
        return;
    }
    av().av_log_set_level(AV_LOG_QUIET);
    s_->format = av().av_guess_format(s_->container->muxer, nullptr, nullptr);
    if (s_->format)
        s_->open_video();
    else
        s_->fail(std::string("libavformat has no ") + s_->container->muxer);
}

// Defined here because State is a complete type only in this file.
VideoFile::~VideoFile() = default;

bool VideoFile::format_known(std::string_view path) {
    return container_for(path) != nullptr;
}

std::string VideoFile::endings() {
    std::string s;
    for (const Container& c : kContainers)
        s += (s.empty()                                        ? ""
              : &c == &kContainers[std::size(kContainers) - 1] ? " or "
                                                               : ", ") +
             std::string(c.ending);
    return s;
}

void VideoFile::frame(uint64_t t_us, const pc::Frame& f) {
    State& s = *s_;
    if (!s.error.empty() || f.width <= 0 || f.height <= 0) return;
    // A 320x200 screen in 800x600 gets min(2, 3) = 2, so 640x400 with 80 black columns left and
    // 100 rows above. A screen larger than the video keeps scale 1 and is cut off at the right and
    // bottom.
    const int scale = std::max(1, std::min(s.width / f.width, s.height / f.height));
    std::vector<uint32_t> canvas(size_t(s.width) * size_t(s.height), 0);
    const int left = std::max(0, (s.width - f.width * scale) / 2),
              top = std::max(0, (s.height - f.height * scale) / 2);
    for (int y = 0; y < s.height - top && y / scale < f.height; ++y)
        for (int x = 0; x < s.width - left && x / scale < f.width; ++x)
            canvas[size_t(top + y) * size_t(s.width) + size_t(left + x)] =
                f.rgb[size_t(y / scale) * size_t(f.width) + size_t(x / scale)];
    // Rounded up: 40000 us is 40 ms, 40001 us is 41.
    const int64_t ms = int64_t((t_us + 999) / 1000);
    // The pending picture keeps its start and so simply lasts longer.
    if (s.pending_ms && canvas == s.pending) return;
    // Within the same millisecond nothing is encoded and the pending picture is replaced. Times
    // must not go backwards between calls, as encoders want rising pts.
    if (s.pending_ms && ms > *s.pending_ms) s.encode_pending(ms);
    s.pending = std::move(canvas);
    s.pending_ms = ms;
}

std::string VideoFile::finish(uint64_t end_us, std::span<const HeadlessHost::Beep> tones) {
    State& s = *s_;
    const int64_t end_ms = int64_t((end_us + 999) / 1000);
    // The last picture again just before the end, so that every container
    // and player holds it to the end, whatever it makes of a last frame's
    // duration.
    if (s.pending_ms && *s.pending_ms + 1 < end_ms) {
        // A picture from 2000 with the end at 5000 is encoded for 2999 ms and again at 4999 for 1
        // ms. Its pixels are still in pending, so setting the time is enough.
        const int64_t last_ms = end_ms - 1;
        s.encode_pending(last_ms);
        s.pending_ms = last_ms;
    }
    s.encode_pending(end_ms);
    // The null frame brings out packets the encoder held back. It takes no pictures after that, so
    // finish() is for one call at the end.
    if (s.error.empty() && s.video)
        if (const int r = encode(s.video.get(), nullptr, s.packets); r < 0) s.fail(av_text(r));
    if (s.error.empty() && s.packets.empty()) s.fail("the run showed nothing");
    // Only now are all packets there to be given the durations noted when their pictures went in.
    for (Packet& p : s.packets)
        if (auto d = s.durations.find(p->pts); d != s.durations.end()) p->duration = d->second;
    Codec audio_codec;
    std::vector<Packet> audio;
    if (s.error.empty() && !tones.empty()) audio = s.audio(end_ms, tones, audio_codec);
    if (s.error.empty()) s.write(audio_codec, std::move(audio));
    return s.error;
}

const std::string& VideoFile::error() const {
    return s_->error;
}

} // namespace host
