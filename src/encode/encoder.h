// Starting the cwebp encoder, one process per image, and checking what each
// one left behind.
#ifndef WEBPMIRROR_ENCODER_H_
#define WEBPMIRROR_ENCODER_H_

#include <deque>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "exif_copy.h"
#include "files.h"
#include "finish.h"
#include "order.h"
#include "picture.h"
#include "picture_threads.h"
#include "plan.h"
#include "processes.h"
#include "progress.h"
#include "xmp_copy.h"

// The encoders of one run. Thousands of images must not mean thousands of
// processes at once, so a start waits while jobs encoders run.
class Encoders {
 public:
  // What becomes of each image it is given is counted in progress. With
  // hold_output each encoder's own lines are held, and shown only for an
  // image that has no copy, after the line that says so.
  Encoders(Progress* progress, bool hold_output, int jobs);

  // Looks for cwebp where users keep it, and takes the first that can be
  // run: libwebp/cwebp in the working directory path, then libwebp/cwebp
  // beside the program, then cwebp on PATH. False with *error saying where
  // it looked when there is none; every start then fails at once, unreported.
  bool Find(const std::string& path, std::string* error);

  // Whether an image handed out now may start an encoder: not where there
  // is none, nor after an interrupt. One that may not is counted so, and
  // nothing of it need be read.
  bool Admits();

  // Starts cwebp -q quality input -o part, part a file beside output
  // (finish.h), input and output the order's photo and copy, and returns
  // without waiting for it to finish; once it has ended, the copy is
  // finished with the photo's EXIF and XMP, its sidecar's over it, as the
  // order's metadata says, dated as the order says, and moved to output.
  // Its longest side is the plan's: a photo larger than a WebP file may be
  // is scaled to its limit, noticed. False when nothing was started; a
  // failed start is reported, and so is an output that an earlier image of
  // the run had. After an interrupt nothing starts: the image is only
  // counted. What its encoder reads is the order's plan (plan.h): a picture
  // (picture.h) is made in memory by a picture thread while the run goes on
  // to the next image, and its encoder starts once it is made and a slot is
  // free, and is fed it through a pipe; at most jobs pictures are made, or
  // wait for their encoder, at once. A HEIF of which no picture can be made
  // has no copy, nor has an image whose picture does not all reach its
  // encoder.
  bool StartEncoder(CopyOrder order);

  // Waits for every encoder, checks it and finishes its copy, so that the
  // run returns with its copies whole and at their names. The picture
  // threads end first, while no process starts. After an interrupt, stops
  // the encoders first, and says what was not started.
  void Finish();

  // Waits for every encoder and finishes its copy, as Finish does, and
  // goes on taking images: the passes of a watch share the encoders. The
  // outputs of the pass are forgotten, once they are all written, so that
  // a watch of a day holds none of them.
  void Drain();

  // Whether an encoder was started in this run.
  bool StartedAny() const { return started_any_; }

 private:
  struct Output {
    std::string input;   // the image whose encode the output is to hold
    int child;           // the encoder writing it
    bool named = false;  // that image is reported as having no copy
    // Once its encoder has made the copy, as counted in the tally.
    bool converted = false;
    uint64_t image_bytes = 0, copy_bytes = 0;
  };
  // What a copy is finished with, once its encoder has ended.
  struct Finishing {
    CopyMetadata metadata;
    platform::FileVersion photo;  // as it was before its encoder read it
    int64_t modified;             // the copy's time
  };
  struct Encode {
    std::string input;
    std::string output;
    std::string key;  // in outputs_
    // What the encoder writes, moved to output once it is finished.
    std::unique_ptr<platform::HeldFile> part;
    Finishing finishing;
    // Where the encoder reads a picture in place of input: "" once all of
    // it is fed, else why not.
    std::future<std::string> fed;
  };
  // A copy being finished on a picture thread, once its encoder ended well.
  struct Closing {
    platform::Ended ended;
    Encode encode;
    uint64_t size;                 // of the copy, once it is finished
    std::future<std::string> why;  // "" once it is at its name
  };
  // An image whose picture a thread is making; its encoder starts once
  // the thread is done.
  struct Pending {
    CopyOrder order;
    std::string key;  // of its copy
    std::future<Picture> picture;
  };

  // Starts the encoder of one image, now that its output is free and a
  // slot too. reading is the encoder's arguments for what it reads: input,
  // or the options of its picture, which it is then fed.
  bool Launch(const std::string& input, const std::string& output,
              const std::vector<std::string>& reading, int quality, Finishing finishing,
              Picture* picture = nullptr);
  // Starts the encoders whose pictures are done while slots are free (all
  // of them, waiting for their threads and for slots, with all).
  void StartPictured(bool all);
  // Waits until an encoder ends or a picture is done, and handles either.
  void WaitForAny();
  bool IsPending(const std::string& key) const;
  // The processors that encoders and the threads making pictures keep busy.
  int BusyProcessors() const;

  // An image whose encoder failed, or left no file, an empty one or one cut
  // short, or whose copy cannot be finished, has no copy, and what that
  // encoder wrote is deleted: a broken file looks like a copy.
  // After an interrupt, an encoder that did not succeed is taken as stopped.
  void Check(const platform::Ended& ended);
  void CheckAll(const std::vector<platform::Ended>& ended);
  // Counts the copies whose finishing is done (all: waits for every one),
  // in the order their encoders ended; whether there were any.
  bool TakeFinished(bool all);
  // Counts the image of an ended encoder whose copy is finished, or says
  // why it has none.
  void Close(const platform::Ended& ended, Encode* encode, const std::string& why, uint64_t size);
  // What the encoder wrote, when it was held.
  void ShowHeld(const platform::Ended& ended);
  // Counts the image of a whole copy.
  void Converted(int child, const Encode& encode, uint64_t copy_bytes);
  // An image whose copy an encoder of a later one is to take.
  void LoseCopy(Output* earlier, const std::string& input, const std::string& output);

  Progress* progress_;
  bool hold_output_;
  platform::Children children_;
  int limit_;
  std::string program_;
  int unstarted_ = 0;
  int parts_made_ = 0;
  bool started_any_ = false;
  std::vector<Pending> pending_;                     // in the order of their images
  std::unordered_map<int, Encode> encodes_;          // the running ones, by child
  std::unordered_map<std::string, Output> outputs_;  // by platform::SameFileKey
  // In the order their encoders ended; each one's address is its thread's
  // until it is taken, and a deque's elements stay where they are.
  std::deque<Closing> finishing_;
  bool finish_here_ = false;  // once the threads have ended
  // Last: its threads end, with the work they hold, before what that
  // work points at goes.
  PictureThreads picture_threads_;
};

#endif  // WEBPMIRROR_ENCODER_H_
