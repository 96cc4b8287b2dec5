/*
 * Writes the screens it is given as numbered PNGs into a temporary folder, together with a list of
 * when each appeared and how long it stayed. A picture's length is known only when the next one or
 * the end arrives, so its line in the list is added one call late. The first failure stays in
 * error_ and turns later calls into no-ops. The folder is committed only by end(), once the list
 * has been written too.
 */
#include "tools/vsf/png_frames_export.h"

#include "host/headless/snapshot.h"
#include "host/message_name.h"
#include "host/output_file.h"

#include <cstdio>

namespace vsf {

namespace {

class PngFramesExport : public FrameSink {
  public:
    explicit PngFramesExport(std::string dir) : folder_(dir), name_(std::move(dir)) {
        // On failure dir_ stays empty, and error() tests for that before it looks for the
        // temporary name.
        if (folder_.open())
            dir_ = folder_.temp();
        else
            error_ = folder_.error();
    }
    void frame(uint64_t t_us, pc::Machine& m) override;
    void end(uint64_t t_us) override;
    std::string error() const override;

  private:
    host::OutputFolder folder_;
    std::string name_;
    std::string dir_, error_, list_;
    int count_ = 0;
    uint64_t last_us_ = 0;
    void list_last(uint64_t until_us);
};

// What failed in the temporary folder is said of the folder.
std::string PngFramesExport::error() const {
    std::string e = error_;
    const std::string temp = host::message_name(dir_);
    if (const size_t at = dir_.empty() ? std::string::npos : e.find(temp); at != std::string::npos)
        e.replace(at, temp.size(), host::message_name(name_));
    return e;
}

void PngFramesExport::list_last(uint64_t until_us) {
    char name[16];
    std::snprintf(name, sizeof name, "%05d.png", count_);
    // Start and length are cut to milliseconds separately: from 64900 to 129100 us gives "64 64",
    // though the next picture starts at 129.
    list_ += std::string(name) + " " + std::to_string(last_us_ / 1000) + " " +
             std::to_string((until_us - last_us_) / 1000) + "\n";
}

void PngFramesExport::frame(uint64_t t_us, pc::Machine& m) {
    if (!error_.empty()) return;
    // Must come before count_ and last_us_ move on, as they still describe the previous picture.
    if (count_ > 0) list_last(t_us);
    char name[16];
    std::snprintf(name, sizeof name, "%05d.png", ++count_);
    last_us_ = t_us;
    error_ = host::write_snapshot(m, dir_ + "/" + name);
}

void PngFramesExport::end(uint64_t t_us) {
    if (!error_.empty()) return;
    if (count_ > 0) list_last(t_us);
    error_ = host::write_output_file(dir_ + "/frames.txt", list_);
    if (error_.empty()) error_ = folder_.commit();
}

} // namespace

std::unique_ptr<FrameSink> png_frames_export(const ExportTarget& t) {
    return std::make_unique<PngFramesExport>(t.out);
}

} // namespace vsf
