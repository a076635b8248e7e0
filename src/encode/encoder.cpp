// Starting the encoders within the bound, and judging each one's end by
// what it left in its output.
#include "encoder.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <vector>

#include "console.h"
#include "copy.h"
#include "finish.h"
#include "held.h"
#include "jobs.h"
#include "picture.h"
#include "report.h"

Encoders::Encoders(Progress* progress, bool hold_output, int jobs)
    : progress_(progress), hold_output_(hold_output), limit_(jobs) {}

bool Encoders::Find(const std::string& path, std::string* error) {
  std::string name = std::string("cwebp") + platform::kProgramSuffix;
  std::vector<std::string> places = {platform::JoinPath(path, "libwebp")};
  std::string own = platform::ProgramFolder();
  // An unpacked zip used from its own folder has one place, not two.
  if (!own.empty() && platform::JoinPath(own, "libwebp") != places[0]) {
    places.push_back(platform::JoinPath(own, "libwebp"));
  }
  std::string looked;
  for (const std::string& folder : places) {
    std::string program = platform::JoinPath(folder, name), why;
    if (platform::CanRun(program, &why)) {
      program_ = program;
      return true;
    }
    looked += "'" + program + "': " + why + "; ";
  }
  program_ = platform::FindOnPath(name);
  if (!program_.empty()) return true;
  *error = looked + "no '" + name + "' on PATH";
  return false;
}

bool Encoders::Admits() {
  if (program_.empty()) {
    ++progress_->tally.without_copy;
    return false;
  }
  if (platform::Interrupted()) {
    ++unstarted_;
    return false;
  }
  return true;
}

bool Encoders::StartEncoder(CopyOrder order) {
  const std::string& input = order.photo;
  const std::string& output = order.copy;
  if (!Admits()) return false;
  CheckAll(children_.Reap());
  StartPictured(false);
  std::string key = platform::SameFileKey(output);
  // Two encoders that write one file at once leave it holding parts of both;
  // the later image's must start last.
  while (IsPending(key) && !platform::Interrupted()) WaitForAny();
  auto earlier = outputs_.find(key);
  if (earlier != outputs_.end()) {
    while (children_.IsRunning(earlier->second.child) && !platform::Interrupted()) WaitForAny();
  }
  // A picture being made holds no encoder's slot, so that photos are
  // decoded while the encoders work, and the last ones' while the others'
  // end; pictures and encoders together are at most twice the limit.
  const bool pictured = order.plan.handing == Handing::kPicture;
  auto full = [this, pictured] {
    int running = children_.Running();
    return pictured ? static_cast<int>(pending_.size()) + running >= 2 * limit_ : running >= limit_;
  };
  while (full() && !platform::Interrupted()) WaitForAny();
  if (platform::Interrupted()) {
    ++unstarted_;
    return false;
  }
  if (!pictured) {
    return Launch(input, output, order.as_stored, order.quality,
                  Finishing{std::move(order.stored_metadata), order.version, order.modified},
                  nullptr);
  }
  // As the processors are now: a lone photo's decoder takes those idle.
  order.plan.decoding_threads = DecodingThreadsFor(limit_ - BusyProcessors());
  auto make = [input, plan = order.plan] { return MakePicture(input, plan); };
  std::future<Picture> picture = picture_threads_.Add(make);
  pending_.push_back(Pending{std::move(order), key, std::move(picture)});
  return true;
}

void Encoders::StartPictured(bool all) {
  while (!pending_.empty()) {
    Pending& first = pending_.front();
    // In the order of their images, as any other starts, each in a free slot.
    if (!all && (first.picture.wait_for(std::chrono::seconds(0)) != std::future_status::ready ||
                 children_.Running() >= limit_)) {
      return;
    }
    Picture picture = first.picture.get();
    CopyOrder order = std::move(first.order);
    pending_.erase(pending_.begin());
    while (all && children_.Running() >= limit_ && !platform::Interrupted()) {
      CheckAll(children_.WaitForOne());
    }
    if (platform::Interrupted()) {
      ++unstarted_;
    } else if (!picture.pixels && order.plan.encoder_reads) {
      Notice("'" + order.photo + "' goes to the encoder as it is stored: " + picture.error);
      // As the encoder reads it: at its stored size and orientation, which
      // a JPEG's own EXIF then says.
      Finishing finishing{{"", MetadataXmp(order.photo, order.description, order.metadata)},
                          order.version,
                          order.modified};
      Launch(order.photo, order.copy, order.as_stored, order.quality, std::move(finishing),
             nullptr);
    } else if (!picture.pixels) {
      Report("'" + order.photo + "' has no copy: " + picture.error);
      ++progress_->tally.without_copy;
    } else {
      // Named among the problems, so that the user can restore it.
      if (picture.cut_short) {
        Report("'" + order.photo + "' is cut short: its copy shows only what is there");
      }
      if (!picture.stand_in.empty()) Report("'" + order.photo + "': " + picture.stand_in);
      NoteScaled(order.photo, picture.photo, picture.copy, order.plan.max_side);
      const std::string& exif = picture.exif.empty() ? order.exif : picture.exif;
      if (!picture.xmp.empty()) order.description.xmp = picture.xmp;
      CopyMetadata metadata{CopyExif(exif, order.metadata, picture.copy),
                            MetadataXmp(order.photo, order.description, order.metadata)};
      Launch(order.photo, order.copy, ReadingOf(picture), order.quality,
             Finishing{std::move(metadata), order.version, order.modified}, &picture);
    }
  }
}

void Encoders::WaitForAny() {
  bool making = !pending_.empty() && pending_.front().picture.wait_for(std::chrono::seconds(0)) !=
                                         std::future_status::ready;
  if (making) {
    // A thread signals nothing the wait for the encoders could see: while
    // the next picture is being made, both are looked at every few
    // milliseconds.
    pending_.front().picture.wait_for(std::chrono::milliseconds(5));
    CheckAll(children_.Reap());
  } else if (children_.Running() > 0) {
    // No picture to wait for, or one made that waits for an encoder's slot:
    // nothing starts before an encoder ends, and the copies being finished
    // are counted first.
    TakeFinished(true);
    CheckAll(children_.WaitForOne());
  }
  StartPictured(false);
}

int Encoders::BusyProcessors() const {
  int busy = children_.Running();
  for (const Pending& pending : pending_) {
    if (pending.picture.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      busy += 1 + pending.order.plan.decoding_threads;
    }
  }
  return busy;
}

bool Encoders::IsPending(const std::string& key) const {
  return std::any_of(pending_.begin(), pending_.end(),
                     [&key](const Pending& pending) { return pending.key == key; });
}

bool Encoders::Launch(const std::string& input, const std::string& output,
                      const std::vector<std::string>& reading, int quality, Finishing finishing,
                      Picture* picture) {
  progress_->Working(input);
  std::string key = platform::SameFileKey(output);
  auto earlier = outputs_.find(key);
  // The earlier image's copy moves to the name before this one can, and is
  // counted before this one takes its place.
  if (earlier != outputs_.end()) TakeFinished(true);
  std::string error;
  auto part = std::make_unique<platform::HeldFile>();
  if (!part->Make(PartPath(output, ++parts_made_), &error,
                  platform::HeldFile::Readers::kAsNewFiles)) {
    Report("'" + input + "' has no copy: cannot make a file beside '" + output + "': " + error);
    ++progress_->tally.without_copy;
    return false;
  }
  std::vector<std::string> args = {program_, "-q", std::to_string(quality)};
  args.insert(args.end(), reading.begin(), reading.end());
  args.insert(args.end(), {"-o", part->path()});
  if (picture) args.insert(args.end(), std::begin(kReadingInput), std::end(kReadingInput));
  auto feed = picture ? std::make_shared<platform::Feed>() : nullptr;
  int child = children_.Start(args, hold_output_, &error, feed.get());
  if (child < 0) {
    Report("cannot start '" + program_ + "' for '" + input + "': " + error);
    ++progress_->tally.without_copy;
    return false;
  }
  started_any_ = true;
  std::future<std::string> fed;
  if (picture) {
    // On a thread of its own: the pipe takes the picture only as fast as
    // the encoder reads it.
    fed = picture_threads_.Add([feed, made = std::move(*picture)] {
      std::string why;
      auto write = [&feed](const char* bytes, size_t size, std::string* error) {
        return feed->Write(bytes, size, error);
      };
      if (!FeedPicture(made, write, &why) && why.empty()) why = "it could not be written";
      feed->Close();
      return why;
    });
  }
  encodes_.emplace(
      child, Encode{input, output, key, std::move(part), std::move(finishing), std::move(fed)});
  if (earlier == outputs_.end()) {
    outputs_.emplace(key, Output{input, child});
    return true;
  }
  LoseCopy(&earlier->second, input, output);
  earlier->second = Output{input, child};
  return true;
}

void Encoders::LoseCopy(Output* earlier, const std::string& input, const std::string& output) {
  if (earlier->named) return;
  Report("'" + earlier->input + "' has no copy: '" + input + "' has the same output '" + output +
         "'");
  if (earlier->converted) {
    --progress_->tally.converted;
    progress_->tally.image_bytes -= earlier->image_bytes;
    progress_->tally.copy_bytes -= earlier->copy_bytes;
  }
  ++progress_->tally.without_copy;
}

void Encoders::Drain() {
  StartPictured(true);
  CheckAll(children_.Reap());
  while (children_.Running() > 0 && !platform::Interrupted()) CheckAll(children_.WaitForOne());
  TakeFinished(true);
  if (!platform::Interrupted()) outputs_.clear();
}

void Encoders::Finish() {
  StartPictured(true);
  // The threads end with the copies they finish; the rest are finished
  // here, as nothing starts any more.
  finish_here_ = true;
  picture_threads_.End();
  TakeFinished(true);
  CheckAll(children_.Reap());
  while (children_.Running() > 0 && !platform::Interrupted()) CheckAll(children_.WaitForOne());
  if (!platform::Interrupted()) return;
  CheckAll(children_.Stop());
  Report("interrupted: " + std::to_string(unstarted_) + " images not started");
}

void Encoders::CheckAll(const std::vector<platform::Ended>& ended) {
  for (const platform::Ended& one : ended) Check(one);
  if (TakeFinished(false) || !ended.empty()) progress_->Refresh();
}

void Encoders::Check(const platform::Ended& ended) {
  auto found = encodes_.find(ended.id);
  if (found == encodes_.end()) return;
  Encode encode = std::move(found->second);
  encodes_.erase(found);
  const std::string& part = encode.part->path();
  platform::FileVersion written = platform::VersionOf(part);
  uint64_t size = written.size;
  // The feed has ended too: the encoder read to its end, or no longer reads.
  const std::string unfed = encode.fed.valid() ? encode.fed.get() : "";
  std::string why;
  if (!ended.success) {
    why = platform::Interrupted() ? "interrupted" : "the encoder " + ended.how;
  } else if (!unfed.empty()) {
    why = "its picture did not all reach the encoder: " + unfed;
  } else if (!written.exists || written.size == 0) {
    why = "the encoder wrote nothing";
  } else if (CheckWebp(ReadHead(part), written.size) == WebpCheck::kCutShort) {
    // cwebp can end with status 0 when the disk fills up as it closes the file.
    why = "the encoder left its output cut short";
  } else if (!finish_here_) {
    // Its disk's wait on a thread, while the next encoders start.
    finishing_.push_back(Closing{ended, std::move(encode), size, {}});
    Closing& closing = finishing_.back();
    closing.why = picture_threads_.Add([&closing] {
      const Encode& done = closing.encode;
      return FinishCopy(done.part.get(), &closing.size, done.finishing.metadata,
                        done.finishing.modified, done.output);
    });
    return;
  } else {
    why = FinishCopy(encode.part.get(), &size, encode.finishing.metadata, encode.finishing.modified,
                     encode.output);
  }
  Close(ended, &encode, why, size);
}

bool Encoders::TakeFinished(bool all) {
  bool took = false;
  while (!finishing_.empty()) {
    Closing& first = finishing_.front();
    if (!all && first.why.wait_for(std::chrono::seconds(0)) != std::future_status::ready) break;
    const std::string why = first.why.get();
    Close(first.ended, &first.encode, why, first.size);
    finishing_.pop_front();
    took = true;
  }
  return took;
}

void Encoders::Close(const platform::Ended& ended, Encode* encode, const std::string& why,
                     uint64_t size) {
  if (why.empty()) {
    Converted(ended.id, *encode, size);
    return;
  }
  // What it wrote goes with its part; the file at the copy's name, an
  // earlier run's copy or nothing, was never touched.
  encode->part.reset();
  Report("'" + encode->input + "' has no copy: " + why);
  ShowHeld(ended);
  ++progress_->tally.without_copy;
  Output& output = outputs_.at(encode->key);
  if (output.child == ended.id) output.named = true;
}

void Encoders::ShowHeld(const platform::Ended& ended) {
  // After an interrupt it only says how far it got.
  if (ended.output.empty() || platform::Interrupted()) return;
  if (ended.output_cut) {
    Notice("the encoder wrote more than " + std::to_string(kHeldBytes / 1024) +
           " kB; its last lines:");
  }
  platform::WriteError(ended.output.back() == '\n' ? ended.output : ended.output + "\n");
}

void Encoders::Converted(int child, const Encode& encode, uint64_t copy_bytes) {
  Output& output = outputs_.at(encode.key);
  // A later image's encoder already holds the output: this one lost it.
  if (output.child != child) return;
  output.converted = true;
  output.image_bytes = encode.finishing.photo.size;
  output.copy_bytes = copy_bytes;
  ++progress_->tally.converted;
  progress_->tally.image_bytes += output.image_bytes;
  progress_->tally.copy_bytes += output.copy_bytes;
}
