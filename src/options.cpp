/*
 * Reads the command line's arguments in one pass from left to right and holds the texts for help
 * and version. Flags and folders gather in one result, while a request for help or the version, or
 * an unknown option, ends the pass at once, so the first of these decides the action. Nothing is
 * printed here: refusals and texts are handed back as strings.
 */
#include "options.h"

#include "platform.h"

// The platform's own switch may be empty, and is then passed over, or an empty argument would
// count as a call for help.
static bool IsHelp(const std::string& arg) {
  return arg == "--help" || arg == "-h" ||
         (*platform::kHelpSwitch != '\0' && arg == platform::kHelpSwitch);
}

Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  bool options_ended = false;
  for (const std::string& arg : args) {
    // "-" alone is a name, as it is to most tools.
    bool is_option = !options_ended && arg.size() > 1 && arg[0] == '-';
    // Asked apart from is_option, since a platform's switch such as /? does not start with "-".
    if (!options_ended && IsHelp(arg)) {
      options.action = Options::Action::kHelp;
      return options;
    }
    if (is_option && arg == "--version") {
      options.action = Options::Action::kVersion;
      return options;
    }
    if (is_option && arg == "--") {
      // From here on is_option stays false, so a second "--" or a "--wait" is taken for a folder.
      options_ended = true;
    } else if (is_option && arg == "--wait") {
      options.wait = true;
    } else if (is_option && arg == "--update") {
      options.update = true;
    } else if (is_option && (arg == "--recursive" || arg == "-r")) {
      options.recursive = true;
    } else if (is_option) {
      // Flags read before this stay set in the result, but later arguments are not looked at.
      options.action = Options::Action::kRefuse;
      options.refusal = "unknown option '" + arg + "'";
      return options;
    } else {
      // An empty argument and a lone "-" land here too, and the number of folders is not checked.
      options.folders.push_back(arg);
    }
  }
  return options;
}

// The same text on every system, so that the manual page and the READMEs
// can say it word for word.
std::string UsageText() {
  return "Usage: webpmirror [--wait] [--update] [FOLDER]\n"
         "Makes a low-quality WebP copy (cwebp -q 10) of the images of FOLDER, a folder\n"
         "of the working directory, in the mirror tree FOLDER_lin/FOLDER beside it:\n"
         "every file at its top level, and the .png and .jpg files of each subfolder\n"
         "one level down. Without FOLDER it asks for one at the prompt \"input dirName:\"\n"
         "and takes the first word typed. The encoder is the first found of\n"
         "libwebp/cwebp in the working directory, libwebp/cwebp beside the program, and\n"
         "cwebp on PATH (libwebp\\cwebp.exe and cwebp.exe on Windows). While it runs it\n"
         "keeps two lists, dirlist.txt and filelist.txt, in the working directory and\n"
         "deletes them at the end.\n"
         "\n"
         "Options:\n"
         "  --wait       wait for every encoder and check what it wrote before exiting\n"
         "  --update     convert only the images without an up-to-date copy: a copy is\n"
         "               kept when it is a whole WebP file and not older than its image\n"
         "               (than each image, where several share one copy)\n"
         "  -h, --help   show this help and exit (on Windows /? too)\n"
         "  --version    show the version and exit\n"
         "  --           end of the options: a FOLDER that starts with - follows\n"
         "\n"
         "Exit status: 0 when the run ends (with --wait, once every image has its copy);\n"
         "1 with --wait when an image has no copy or another problem was reported;\n"
         "2 for a command line it cannot take. Ctrl+C stops the run and its encoders,\n"
         "and the run ends as the interrupt ends a program.\n";
}

// The literals are joined by the compiler, so WEBPMIRROR_VERSION has to be a quoted string.
std::string VersionText() { return "webpmirror " WEBPMIRROR_VERSION "\n"; }
