/*
 * Turns the command line into one Options value, and holds the help and version texts that main
 * prints. ParseOptions goes through the arguments once, from left to right: flags set a field,
 * options with a value take it joined or from the next argument, and other words become folders.
 * Each value is checked where it is read, while rules between options wait until the whole line is
 * known. A help or version request or a bad argument ends the reading at once, and main acts on
 * the returned action before it starts a run.
 */
#include "options.h"

#include "console.h"
#include "copy_size.h"
#include "jobs.h"
#include "record.h"

static bool IsHelp(const std::string& arg) {
  // An empty kHelpSwitch means that the system has no help switch of its own. Without the test for
  // it, an empty argument would equal it and bring up the help.
  return arg == "--help" || arg == "-h" ||
         (*platform::kHelpSwitch != '\0' && arg == platform::kHelpSwitch);
}

// The value of the option name at args[*i], "name=value" or the next
// argument, which it moves *i past; none when nothing follows.
static std::optional<std::string> ValueOf(const std::vector<std::string>& args, size_t* i,
                                          const std::string& name) {
  const std::string& arg = args[*i];
  // The caller has matched arg as the bare name or as one that starts with "name=", so a longer
  // arg has its "=" right after the name. "--quality=80" is longer than the 9 characters of
  // "--quality", and substr(10) gives "80". "--quality=" gives an empty value, not none, so the
  // caller judges it as a wrong value, not a missing one.
  if (arg.size() > name.size()) return arg.substr(name.size() + 1);
  if (*i + 1 == args.size()) return std::nullopt;
  // The next argument is the value whatever it looks like, a leading dash included. Moving *i here
  // keeps the caller's loop from reading the value again as an option or a folder.
  return args[++*i];
}

// text as a whole number from least to most, or none.
static std::optional<int> WholeNumberOf(const std::string& text, int least, int most) {
  // Both checks keep std::stoi from throwing: it gets digits only, and nine of them make at most
  // 999999999, which fits a 32-bit int. Signs, spaces and decimal points are refused here too.
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  // stoi reads base 10, so leading zeros do no harm: "030" is 30, not an octal number.
  int number = std::stoi(text);
  // Both ends belong to the range: for 1 to 86400, 0 and 86401 give none while 1 and 86400 pass.
  if (number < least || number > most) return std::nullopt;
  return number;
}

// Starts from a new Options, so nothing read before the bad argument is carried along. main puts "
// (see --help)" after the text and exits with 2, which is why a refusal ends without a full stop.
static Options Refused(const std::string& refusal) {
  Options options;
  options.action = Options::Action::kRefuse;
  options.refusal = refusal;
  return options;
}

// The first argument that settles the outcome wins: "--version --bad" shows the version, while
// "--bad --version" is refused. When an option with a value is repeated, the last value holds.
// Flags may stand before, between or after the folders.
Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  // interval_given records that --watch-interval was seen, so the check after the loop works
  // whichever of it and --watch comes first.
  bool options_ended = false, interval_given = false;
  for (size_t i = 0; i < args.size(); ++i) {
    // arg stays bound to this element when a value moves i on, so it still names the option and
    // not its value.
    const std::string& arg = args[i];
    // "-" alone is a name, as it is to most tools.
    bool is_option = !options_ended && arg.size() > 1 && arg[0] == '-';
    // Tests options_ended instead of is_option because a system's own switch, such as "/?" on
    // Windows, has no leading dash.
    if (!options_ended && IsHelp(arg)) {
      options.action = Options::Action::kHelp;
      return options;
    }
    if (is_option && arg == "--version") {
      options.action = Options::Action::kVersion;
      return options;
    }
    if (is_option && arg == "--") {
      // From here on every argument is a folder, even "--help" or a second "--".
      options_ended = true;
    } else if (is_option && arg == "--wait") {
      options.wait = true;
    } else if (is_option && arg == "--quiet") {
      options.quiet = true;
    } else if (is_option && arg == "--update") {
      options.update = true;
    } else if (is_option && (arg == "--recursive" || arg == "-r")) {
      options.recursive = true;
    } else if (is_option && (arg == "--dry-run" || arg == "-n")) {
      options.dry_run = true;
    } else if (is_option && arg == "--watch") {
      options.watch = true;
    } else if (is_option && (arg == "--watch-interval" || arg.rfind("--watch-interval=", 0) == 0)) {
      // Both refusals share this wording: "needs" when no value follows, "takes" when the value is
      // wrong.
      const std::string accepted = "a whole number of seconds from 1 to 86400";
      std::optional<std::string> value = ValueOf(args, &i, "--watch-interval");
      if (!value) return Refused("--watch-interval needs " + accepted);
      std::optional<int> seconds = WholeNumberOf(*value, 1, 86400);
      if (!seconds) return Refused("--watch-interval takes " + accepted + ", not '" + *value + "'");
      options.watch_interval = *seconds;
      interval_given = true;
    } else if (is_option && arg == "--delete") {
      options.deletes = true;
    } else if (is_option && (arg == "--keep-location" || arg == "--strip")) {
      ExifChoice choice = arg == "--strip" ? ExifChoice::kNone : ExifChoice::kWithLocation;
      // Repeating the same flag is harmless; only the two different choices clash. With neither
      // flag exif stays unset, and PlanFor hands that on together with the mirror's record.
      if (options.exif && *options.exif != choice) {
        return Refused("--keep-location and --strip cannot go together");
      }
      options.exif = choice;
    } else if (is_option && (arg == "--all-photos" || arg == "-a")) {
      options.all_photos = true;
    } else if (is_option && (arg == "--quality" || arg.rfind("--quality=", 0) == 0)) {
      std::optional<std::string> value = ValueOf(args, &i, "--quality");
      if (!value) return Refused("--quality needs a number from 0 to 100");
      // QualityOf judges the text; when it yields nothing, the refusal quotes the value as it was
      // typed.
      options.quality = QualityOf(*value);
      if (!options.quality) {
        return Refused("--quality takes a number from 0 to 100, not '" + *value + "'");
      }
    } else if (is_option && (arg == "--max-size" || arg.rfind("--max-size=", 0) == 0)) {
      // The limit in this message follows kMostSide, but UsageText spells its 16383 out by hand,
      // so a change of the constant does not reach the help.
      const std::string accepted =
          "a whole number of pixels from 1 to " + std::to_string(kMostSide);
      std::optional<std::string> value = ValueOf(args, &i, "--max-size");
      if (!value) return Refused("--max-size needs " + accepted);
      options.max_side = MaxSideOf(*value);
      if (!options.max_side) {
        return Refused("--max-size takes " + accepted + ", not '" + *value + "'");
      }
    } else if (is_option && (arg == "--min-rating" || arg.rfind("--min-rating=", 0) == 0)) {
      std::optional<std::string> value = ValueOf(args, &i, "--min-rating");
      if (!value) return Refused("--min-rating needs a rating from 1 to 5");
      // The size is tested first, so an empty value is refused before its first character is read.
      // Exactly one digit passes: "3" does, "03", "3.5" and "0" do not.
      if (value->size() != 1 || (*value)[0] < '1' || (*value)[0] > '5') {
        return Refused("--min-rating takes a rating from 1 to 5, not '" + *value + "'");
      }
      // Digits have consecutive character codes, so '4' - '0' is 4.
      options.min_rating = (*value)[0] - '0';
    } else if (is_option &&
               (arg.rfind("-j", 0) == 0 || arg == "--jobs" || arg.rfind("--jobs=", 0) == 0)) {
      // -j N, -jN, --jobs N, --jobs=N
      bool short_form = arg[1] == 'j';
      // The second character tells the forms apart: 'j' in "-j4", '-' in "--jobs=4". Whatever
      // starts with "-j" comes here, so "-jobs" is read as -j with the value "obs".
      std::string name = short_form ? "-j" : "--jobs";
      bool joined = arg.size() > name.size();
      if (!joined && i + 1 == args.size()) return Refused(name + " needs a number from 1");
      // ValueOf cannot serve here: it skips one character for the "=", and "-j4" would lose its 4.
      // The 2 skips "-j" and the 7 skips "--jobs=", so "-j4" and "--jobs=4" both give "4". A
      // separate value moves i on, as in ValueOf.
      std::string value = !joined ? args[++i] : arg.substr(short_form ? 2 : 7);
      // Whether jobs is set matters beyond its number: main paces the walk only when it is unset,
      // and then takes the bound from the processors allowed.
      options.jobs = JobsOf(value);
      if (!options.jobs) return Refused(name + " takes a whole number from 1, not '" + value + "'");
    } else if (is_option) {
      // Stands after every known option, so a misspelt one is refused and not taken for a folder.
      // Short flags cannot be grouped: "-rn" ends here, "-r -n" does not.
      return Refused("unknown option '" + arg + "'");
    } else {
      // Kept as typed and in order; whether it names a folder is decided later, in main's
      // SourcesOf. If the list stays empty, main asks for a name at the prompt.
      options.folders.push_back(arg);
    }
  }
  // Checked after the loop so that "-n --watch" and "--watch -n" are refused alike. A --help or
  // --version among them has returned before this.
  if (options.watch && options.dry_run) {
    return Refused("--watch and -n cannot go together: a dry run changes nothing to keep in step");
  }
  if (interval_given && !options.watch) return Refused("--watch-interval is for --watch");
  // The first pass brings each mirror up to date; the watch keeps it so.
  if (options.watch) options.update = true;
  return options;
}

// The same text on every system, so that the manual page and the READMEs
// can say it word for word.
std::string UsageText() {
  // Adjacent literals join without anything between them, so each line needs its own \n. Bounds,
  // defaults and the prompt's words are written out here, apart from the code that applies them: a
  // change to 86400 in ParseOptions, the prompt in GetWords or an exit status in main has to be
  // made here too.
  return "Usage: webpmirror [--wait] [--quiet] [--update] [--quality N] [--max-size N]\n"
         "                  [--keep-location | --strip] [--min-rating N] [-r] [-j N] [-n]\n"
         "                  [--delete] [-a] [--watch [--watch-interval N]] [FOLDER...]\n"
         "Makes a low-quality WebP copy (cwebp -q 10) of the images of each FOLDER in\n"
         "the mirror tree FOLDER_lin/FOLDER beside it: every file at its top level, and\n"
         "the .png and .jpg files of each subfolder one level down (every level with\n"
         "-r; every photo with -a). JPEG, PNG, HEIC/HEIF and raw photos are known by\n"
         "what they hold, whatever their names. FOLDER is a folder of the working\n"
         "directory, or a path to one anywhere: the mirror goes in the folder that\n"
         "holds it, and so do the two lists that the run keeps while it runs,\n"
         "dirlist.txt and filelist.txt, deleted at the end. Several folders are\n"
         "converted in turn, each once, by one run within one bound on the encoders.\n"
         "Without FOLDER it asks for one folder of the working directory at the\n"
         "prompt \"input dirName:\" and takes the first word typed. The encoder is the\n"
         "first found of libwebp/cwebp in the working directory, libwebp/cwebp beside\n"
         "the program, and cwebp on PATH (libwebp\\cwebp.exe and cwebp.exe on\n"
         "Windows).\n"
         "\n"
         "Each copy keeps its photo's EXIF: the dates and times it was taken, the camera\n"
         "and lens, the exposure, and who took it and owns its rights (Artist, XPAuthor,\n"
         "Copyright: they credit the photographer); never where it was taken (GPS), its\n"
         "orientation (the copy stands as shown), thumbnail, maker note, serial numbers\n"
         "or the camera's owner (CameraOwnerName). Its XMP keeps what people wrote of\n"
         "the photo in its XMP, its IPTC and its XMP sidecar (NAME.EXT.xmp, else\n"
         "NAME.xmp, which wins): title, caption, keywords, rating, label, creator,\n"
         "rights, the people in it; never where (City, Location...), XMP's copies of\n"
         "EXIF, editing history or settings. A sidecar is never converted. Its\n"
         "modification time is the later of the photo's and the sidecar's. The run\n"
         "returns once every copy is finished, and a copy appears at its name only\n"
         "once it is whole and on the disk.\n"
         "\n"
         "A raw photo (DNG, CR2, CR3, NEF, ARW, RAF, ORF, RW2, PEF and the others that\n"
         "LibRaw reads) gets a copy of the raw's own size, or --max-size's: made of the\n"
         "camera's JPEG preview inside it where that is at least as large, else of the\n"
         "raw developed by LibRaw (the camera's white balance, sRGB). A raw beside a\n"
         "JPEG of its name but the suffix (RAW+JPEG) shares the JPEG's copy, the\n"
         "camera's own rendering; alone, it makes its own. A raw that LibRaw reads but\n"
         "cannot develop gets a copy of its preview, and is named; a file named as a\n"
         "raw is LibRaw's alone (a headerless raw is known by its size).\n"
         "\n"
         "Options:\n"
         "  --wait       wait for every encoder and check what it wrote before exiting;\n"
         "               the run ends with one line of what became of its images\n"
         "  --quiet      hold each encoder's own lines and show them only for an image\n"
         "               without a copy; at a terminal one status line [done/total]\n"
         "               shows how far it is; waits as --wait does\n"
         "  --update     convert only the images without an up-to-date copy: a copy is\n"
         "               kept when it has its image's modification time (a mirror made\n"
         "               before copies were dated: when it is a whole WebP file and\n"
         "               not older than its image, than each where several share one)\n"
         "  --quality N  cwebp's quality, 0 to 100 (default 10), recorded beside the\n"
         "               mirror in FOLDER_lin/FOLDER.webpmirror: --update makes new\n"
         "               copies at the recorded quality, and converts every image\n"
         "               again when --quality asks for another\n"
         "  --max-size N  each copy at most N pixels on its longer side, 1 to 16383,\n"
         "               the other in proportion; a smaller photo keeps its size.\n"
         "               Recorded and kept by --update as the quality is. A photo\n"
         "               over a WebP file's 16383 pixels a side is scaled to fit\n"
         "               in any case, and said\n"
         "  --keep-location  the copies keep where their photos were taken too (the\n"
         "               GPS of their EXIF, the places of their XMP and IPTC);\n"
         "               recorded and kept by --update\n"
         "  --strip      copies without any EXIF or XMP; recorded and kept by --update\n"
         "  --min-rating N  only photos rated N (1 to 5) or more get copies: the\n"
         "               sidecar's rating, else the XMP's, else the EXIF's; unrated\n"
         "               is 0. Recorded and kept by --update; with --delete the\n"
         "               copies of photos rated below go\n"
         "  -r, --recursive  every level of subfolders, not just one; each folder once,\n"
         "               however many links lead to it; the folders a NAS or a system\n"
         "               keeps beside photos (@eaDir, #recycle, $RECYCLE.BIN, ...) are\n"
         "               left out, and --delete deletes nothing in them\n"
         "  -j N, --jobs N  at most N encoders at once (default: one for each processor\n"
         "               the run may use); with it the bound alone paces the run,\n"
         "               without the pause of 100 ms after each start in a subfolder\n"
         "  -n, --dry-run  say on standard output what the run would convert and delete,\n"
         "               and do nothing: no encoder, folder, list or record\n"
         "  --delete     delete the .webp copies in the mirror that no image makes any\n"
         "               more, and mirror folders whose source folder is gone once\n"
         "               nothing else is left in them; never any other file\n"
         "  -a, --all-photos  in subfolders, every photo by its name's last suffix in\n"
         "               any case: .jpg, .jpeg, .png, .heic, .heif, .hif and raws' (.dng,\n"
         "               .cr2, .cr3, .nef, .arw, .raf, .orf, .rw2, ...; IMG_0001.HEIC,\n"
         "               IMG_0002.CR3); recorded as the quality is, kept by --update\n"
         "  --watch      after a first pass as --update's, stay and keep each mirror in\n"
         "               step until stopped: a photo that arrives, changes or is\n"
         "               renamed in gets its copy once its writer has closed it (or,\n"
         "               where the system does not say, once it has held still for\n"
         "               2 s); with --delete a photo or folder that goes loses its\n"
         "               copies; with -r new folders at any depth are watched too.\n"
         "               One run at a time watches a mirror (FOLDER_lin/FOLDER.watching\n"
         "               holds it). Not with -n\n"
         "  --watch-interval N  with --watch, list a folder on a network file system\n"
         "               (NFS, SMB, FUSE), or one whose events ran out, every N\n"
         "               seconds (1 to 86400, default 30) instead of waiting for events\n"
         "  -h, --help   show this help and exit (on Windows /? too)\n"
         "  --version    show the version and exit\n"
         "  --           end of the options: FOLDERs that start with - follow\n"
         "\n"
         "In a window of its own (opened from Explorer, or a folder dropped onto it)\n"
         "the run waits, and the window's title counts the images done.\n"
         "\n"
         "Exit status: 0 when the run ends (with --wait, once every image has its copy);\n"
         "1 with --wait, --quiet or --dry-run when an image has no copy or another\n"
         "problem was reported, such as a FOLDER refused among the others; 2 for a\n"
         "command line it cannot take. Ctrl+C stops the run and its encoders, and the\n"
         "run ends as the interrupt ends a program; a watch ends so, after one line of\n"
         "what it did.\n";
}

// The macro must expand to a quoted string, since it is joined to the literals around it at
// compile time. The line feed belongs to the text because main adds none.
std::string VersionText() { return "webpmirror " WEBPMIRROR_VERSION "\n"; }
