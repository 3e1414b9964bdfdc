// The shell's driver: what the options ask for, the plug-in, and where the
// statements come from.
#include "driver/shell.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_set>

#include "driver/lists.h"
#include "driver/options.h"
#include "driver/prompt.h"

#ifndef HXHOST_VERSION
// Must be a string literal, as --version joins it to the text around it at compile time.
#define HXHOST_VERSION "unknown"
#endif

namespace hxshell {

namespace {

std::string executableDirectory() {
    std::string buf(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", &buf[0], buf.size());
    // readlink adds no terminating NUL and cuts a long path silently, so a result that fills the
    // buffer may be incomplete. That case, like a failure, falls back to the current directory.
    if (n <= 0 || static_cast<std::size_t>(n) >= buf.size()) return ".";
    buf.resize(static_cast<std::size_t>(n));
    const std::size_t slash = buf.rfind('/');
    // "/usr/bin/hxhost" gives "/usr/bin". For "/hxhost" the slash is at 0 and one character is
    // kept, giving "/" and not an empty string.
    return slash == std::string::npos ? "." : buf.substr(0, slash == 0 ? 1 : slash);
}

// The plug-in, and in *opened its file, made absolute, as `which argvet` names it.
std::unique_ptr<standin::Plugin> openPlugin(const Options& o, std::ostream& err, std::string* opened) {
    std::string why;
    auto named = [opened](const std::string& path) {
        char* full = realpath(path.c_str(), nullptr);
        *opened = full != nullptr ? full : path;
        std::free(full);
    };
    if (o.plugin) {
        auto p = standin::Plugin::open(*o.plugin, &why);
        if (!p) err << "hxhost: " << why << "\n";
        named(*o.plugin);
        return p;
    }
    const std::string dir = executableDirectory();
    const std::string candidates[] = {dir + "/argvet.so", dir + "/" HXHOST_PLUGIN_DIR "/argvet.so"};
    for (const std::string& path : candidates)
        if (access(path.c_str(), F_OK) == 0) {
            auto p = standin::Plugin::open(path, &why);
            if (!p) err << "hxhost: " << why << "\n";
            named(path);
            return p;
        }
    err << "hxhost: cannot find the argvet plug-in; looked for " << candidates[0] << " and " << candidates[1]
        << "; give --plugin PATH\n";
    return nullptr;
}

// Help, version and lists: what was asked for, or 2 when it could not be
// written.
int written(std::ostream& out, std::ostream& err) {
    // Without the flush, a full disk or closed pipe could go unnoticed while the text still sits
    // in the buffer.
    out.flush();
    if (out) return kExitReturned;
    err << "hxhost: cannot write the output\n" << std::flush;
    return kExitInvalid;
}

// Hosts accept any identifier; the shell says once which ones of the
// plug-in's namespace it does not issue. Others may be the program's own.
void noteUnknownWarnings(const Options& o, Session& session) {
    std::unordered_set<std::string> noted;
    for (const auto& w : o.warnings) {
        const std::string& id = w.first;
        // rfind from position 0 is a test for the prefix. Identifiers outside the namespace, and
        // those in the known list, are passed over.
        if (id.rfind("tarvex:", 0) != 0 || std::find(kWarningIdentifiers.begin(), kWarningIdentifiers.end(), id) !=
                                               kWarningIdentifiers.end())
            continue;
        // An identifier given in several --warning options gets one note, not one for each.
        if (!noted.insert(id).second) continue;
        const std::string near = nearestName(id, kWarningIdentifiers);
        session.note("hxhost: no warning " + id + " is known; " +
                     (near.empty() ? "the plug-in issues " + kWarningIdentifiers[0] + " and " + kWarningIdentifiers[1]
                                   : "did you mean " + near + "?") +
                     "\n");
    }
}

// A call given as an argument, cut at its line breaks (a carriage return
// before one is not part of the line).
std::vector<std::string> callLines(const std::string& call) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (;;) {
        const std::size_t end = call.find('\n', from);
        std::string line = call.substr(from, end == std::string::npos ? std::string::npos : end - from);
        if (end != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos) return lines;
        from = end + 1;
    }
}

// True for blank lines and for those whose first character after spaces or tabs is # or %. It
// governs only the echo; runLine still feeds such lines to the session.
bool isSkipped(const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos || line[first] == '#' || line[first] == '%';
}

// The next line of a call file into *line; false at its end, or where it
// cannot be read (said on standard error).
bool nextLine(Session& session, LineReader& reader, const std::string& name, std::size_t number, std::string* line) {
    // The end of the input, a failed read and a line that is too long all return false, but the
    // last two also mark the session unreadable, so the exit status becomes kExitInvalid. Lines
    // already read are still run.
    LineReader::Result r;
    try {
        r = reader.next(line);
    } catch (const ReadFailure& f) {
        session.note("hxhost: cannot read " + name + ": " + f.why + "\n");
        session.markUnreadable();
        return false;
    }
    if (r == LineReader::Result::TooLong) {
        session.note("hxhost: line " + std::to_string(number) + " of " + name + " is longer than " +
                     std::to_string(kMaxLineBytes) + " bytes; the rest of the file is not run\n");
        session.markUnreadable();
    }
    return r == LineReader::Result::Line;
}

bool runLine(Session& session, const std::string& line, std::size_t number) {
    // The echo comes before the line is fed, so that its output appears below it, and because
    // feeding may change what continuing() answers. A failed echo keeps the line from running.
    if (!isSkipped(line) && !session.skips(line) && !session.echo((session.continuing() ? ".. " : ">> ") + line + "\n")) return false;
    return session.feedLine(line, number);
}

// Runs one call file; false once the output failed or the run stopped. A
// file is read whole first, so its statements may call the functions at
// its end; a pipe or a terminal runs each line as it arrives.
bool runFile(Session& session, ByteSource& source, const std::string& name, const std::string& path) {
    LineReader reader(source);
    std::string line;
    if (!source.whole()) {
        // Each line is run before the next is read, so a later read failure does not undo what
        // already ran.
        for (std::size_t number = 1; nextLine(session, reader, name, number, &line); ++number)
            if (!runLine(session, line, number)) return false;
        return session.finish();
    }
    std::vector<std::string> lines;
    while (nextLine(session, reader, name, lines.size() + 1, &line)) lines.push_back(line);
    // Only the first lines, as many as beginFile answers, are fed; the functions at the end are
    // already known to the interpreter. Line i is fed as number i + 1, so messages name the line
    // as the file has it.
    const std::size_t statements = session.beginFile(path, lines);
    for (std::size_t i = 0; i < statements; ++i)
        if (!runLine(session, lines[i], i + 1)) return false;
    return session.finish();
}

// One session serves the whole list, so the counts add up across files. A false from runFile ends
// the list, yet the summary is still attempted.
bool runFiles(const Options& o, Session& session, ByteSource& in) {
    for (const std::string& path : o.files) {
        if (path == "-") {
            if (!runFile(session, in, "standard input", "-")) break;
            continue;
        }
        std::unique_ptr<FileSource> file;
        try {
            file = std::make_unique<FileSource>(path);
        } catch (const ReadFailure& f) {
            // A file that cannot be opened does not stop the ones after it, but it still makes the
            // exit status kExitInvalid.
            session.note("hxhost: cannot open the call file " + path + ": " + f.why + "\n");
            session.markUnreadable();
            continue;
        }
        if (!runFile(session, *file, "the call file " + path, path)) break;
    }
    return session.summarize();
}

}  // namespace

int runShell(const std::vector<std::string>& args, ByteSource& in, std::ostream& out, std::ostream& err,
             bool terminal) {
    Options o;
    try {
        o = parseOptions(args);
    } catch (const UsageError& e) {
        err << "hxhost: " << e.message << "\n" << std::flush;
        return kExitInvalid;
    }
    if (o.help) {
        out << kHelpText;
        return written(out, err);
    }
    if (o.version) {
        out << "hxhost " HXHOST_VERSION "\n";
        return written(out, err);
    }
    if (o.list != ListKind::None) {
        (o.list == ListKind::Attributes ? writeAttributeList
         : o.list == ListKind::Classes  ? writeClassList
                                        : writeFunctionList)(out, o.json);
        return written(out, err);
    }
    std::string pluginFile;
    std::unique_ptr<standin::Plugin> plugin = openPlugin(o, err, &pluginFile);
    if (!plugin) {
        err.flush();
        return kExitInvalid;
    }
    standin::resetWarningStates();
    standin::setWarningStates(o.warnings);

    const bool prompt = !o.call && o.files.empty() && terminal;
    Session session(o, *plugin, out, err, !o.call && !prompt, prompt ? promptInterrupt() : nullptr, pluginFile);
    noteUnknownWarnings(o, session);
    if (o.call) {
        // A call may hold several lines, as a call file does.
        const std::vector<std::string> lines = callLines(*o.call);
        // Functions may follow its statements; it has no file of its own
        // ("-": no name, its folder the working directory).
        std::size_t statements = 1;
        if (lines.size() > 1) {
            session.nameLines();
            statements = session.beginFile("-", lines);
        }
        bool going = true;
        for (std::size_t i = 0; going && i < statements; ++i) going = session.feedLine(lines[i], i + 1);
        if (going) session.finish();
    } else if (prompt) {
        runPrompt(session);
    } else {
        if (o.files.empty()) o.files.push_back("-");
        runFiles(o, session, in);
    }
    standin::resetWarningStates();
    return session.status();
}

// Passes false for terminal, so this form never opens the prompt: with no call and no files it
// runs the stream as a call file.
int runShell(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    StreamSource source(in);
    return runShell(args, source, out, err, false);
}

}  // namespace hxshell
