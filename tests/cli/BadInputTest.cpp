// Bad input to every command ends with one line on standard error that
// says what is wrong, a non-zero exit and the output file as it was; a WAV
// file that libsndfile cannot read, or would read wrong, is refused with
// what is wrong in it.

#include "CommandLineFixture.h"

#include "StateFile.h"

#include <dlfcn.h>

#include <algorithm>

using namespace corvale::host;

// Every case runs against the one set of files built here, and the loop below checks after each
// run that none of them was added, removed or changed.
TEST_F(CommandLineOnDisplay, BadInputIsOneLineAndLeavesTheOutputAsItWas)
{
    // Stereo 24-bit audio of 1000 frames takes 2 × 3 × 1000 = 6000 bytes, the data size the
    // truncation messages below quote for in.wav and the files cut from it.
    writeAudio(path("in.wav"), noise(2, 1000, 1), 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    // libsndfile writes each of these, but the host refuses them: μ-law, A-law, IMA, Microsoft
    // ADPCM and GSM are sample kinds it does not take, and AIFF, W64 and FLAC are other containers
    // given a .wav name.
    writeAudio(path("ulaw.wav"), noise(1, 100, 1), 48000, SF_FORMAT_WAV | SF_FORMAT_ULAW);
    writeAudio(path("alawx.wav"), noise(1, 100, 1), 48000, SF_FORMAT_WAVEX | SF_FORMAT_ALAW);
    writeAudio(path("ima.wav"), noise(2, 1000, 1), 48000, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM);
    writeAudio(path("ms.wav"), noise(1, 1000, 1), 48000, SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM);
    writeAudio(path("gsm.wav"), noise(1, 1000, 1), 48000, SF_FORMAT_WAV | SF_FORMAT_GSM610);
    writeAudio(path("aiff.wav"), noise(1, 100, 1), 48000, SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
    writeAudio(path("w64.wav"), noise(1, 100, 1), 48000, SF_FORMAT_W64 | SF_FORMAT_PCM_16);
    writeAudio(path("flac.wav"), noise(1, 100, 1), 48000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    // A six-channel extensible file and a 22050 Hz extensible one, paired with plain-WAV files of
    // 3 channels and 22050 Hz, so the channel and rate checks are reached from both header kinds.
    writeAudio(path("sixx.wav"), noise(6, 100, 1), 48000, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT);
    writeAudio(path("22kx.wav"), noise(1, 100, 1), 22050, SF_FORMAT_WAVEX | SF_FORMAT_PCM_U8);
    writeAudio(path("three.wav"), noise(3, 100, 1), 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    writeAudio(path("22k.wav"), noise(1, 100, 1), 22050, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // The input's bytes as written, kept to check after every case that in.wav is unchanged.
    const std::string whole = readText(path("in.wav"));
    // Dropping the last 1000 bytes leaves a data chunk that still claims 6000 bytes where the file
    // holds 5000.
    writeText(path("cut.wav"), whole.substr(0, whole.size() - 1000));
    // Mono 64-bit float of 1000 frames is 8000 bytes of data; cutting one byte off leaves 7999,
    // the count in the cutx.wav case.
    writeAudio(path("x.wav"), noise(1, 1000, 1), 48000, SF_FORMAT_WAVEX | SF_FORMAT_DOUBLE);
    const std::string wholeExtensible = readText(path("x.wav"));
    // x.wav is only a scratch name, removed before the snapshot of the folder's files so that it
    // is not among them.
    fs::remove(path("x.wav"));
    writeText(path("cutx.wav"), wholeExtensible.substr(0, wholeExtensible.size() - 1));
    // The same 6000 bytes of audio in a big-endian (RIFX) file, cut by 1000 bytes as cut.wav is.
    writeAudio(path("x.wav"), noise(2, 1000, 1), 48000, SF_FORMAT_WAV | SF_ENDIAN_BIG | SF_FORMAT_PCM_24);
    const std::string wholeRifx = readText(path("x.wav"));
    fs::remove(path("x.wav"));
    writeText(path("cutrifx.wav"), wholeRifx.substr(0, wholeRifx.size() - 1000));
    // Streamed stereo files whose audio (sparse: it takes no disk) runs past
    // the 0xFFFFFFFF bytes a data chunk can hold, and one that stops short of
    // them by less than its tags take, which its output cannot hold.
    const uint64_t maxData = 0xFFFFFFFF;
    // Builds a file whose data chunk header is followed by dataBytes of audio without writing
    // them: one frame goes through writeRaw, the bytes are cut after the data chunk's 8-byte id
    // and size, and the file is then extended to the full length.
    const auto writeStreamed =
        [&](const std::string& name, int format, const std::map<int, std::string>& tags, uint64_t dataBytes)
    {
        RawWav wav;
        wav.info.format = format;
        wav.info.channels = 2;
        wav.info.samplerate = 48000;
        // One stereo frame, the least libsndfile writes a data chunk for; it is cut off again
        // below.
        wav.samples = {0.0, 0.0};
        wav.tags = tags;
        writeRaw(path(name), wav);
        std::string bytes = asStreamed(readText(path(name)));
        // dataChunkAt gives where the data chunk's id begins, so + 8 keeps its id and size field
        // and drops every byte of audio.
        bytes.resize(dataChunkAt(bytes) + 8);
        writeText(path(name), bytes);
        // Extending the file with fs::resize_file adds zero bytes, so the audio reads as dataBytes
        // of silence.
        fs::resize_file(path(name), bytes.size() + dataBytes);
    };
    // maxData + 1 = 4294967296 bytes of audio, one past what a data chunk can hold, as the
    // huge.wav message says.
    writeStreamed("huge.wav", SF_FORMAT_WAV | SF_ENDIAN_BIG | SF_FORMAT_PCM_16, {}, maxData + 1);
    // Stereo 32-bit float takes 8 bytes a frame, so maxData - 128 = 4294967167 bytes are 536870895
    // whole frames, the count the full.wav message gives; kTags adds tags to the input.
    writeStreamed("full.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, kTags, maxData - 128);
    // A RIFF size left unknown says nothing of the data chunk's size.
    writeText(path("cutriff.wav"), "RIFF\xFF\xFF\xFF\xFF" + whole.substr(8, whole.size() - 1008));
    // Twenty bytes keep the 12-byte RIFF header and the 8-byte header of the fmt chunk at byte 12,
    // which claims 16 bytes that are not there.
    writeText(path("header.wav"), whole.substr(0, 20));
    writeText(path("empty.wav"), "");
    // A file with a plug-in library's extension that holds text, for the "cannot load" case.
    writeText(path("text.aaxdll"), "not a library");
    writeText(path("cut.state"),
              std::string("CRVS\x01\0\0\0\x02\0\0\0", 12)); // two chunks announced, none there
    // A state file of one chunk that the plug-in refuses when the file is loaded, for the
    // zzzz.state case.
    StateFile refused;
    refused.chunks.push_back({0x7A7A7A7A, 1, {1, 2, 3}, ""});
    const auto refusedBytes = serializeStateFile(refused);
    writeText(path("zzzz.state"), std::string(refusedBytes.begin(), refusedBytes.end()));
    StateFile damaged;
    damaged.chunks.push_back({0x656C636B, 1, std::vector<uint8_t>(40, 7), ""});
    auto damagedBytes = serializeStateFile(damaged);
    // Flipping one bit of one byte in the serialized file leaves its layout whole, so loading it
    // fails on the checksum alone.
    damagedBytes[30] ^= 0x40;
    writeText(path("damaged.state"), std::string(damagedBytes.begin(), damagedBytes.end()));
    // Every case names out.wav, or could, as its output; it must still read "precious" after each
    // run.
    writeText(path("out.wav"), "precious");
    // Other names of the input, a folder, and a plug-in library of the test's own.
    fs::create_hard_link(path("in.wav"), path("hard.wav"));
    // The link's target is relative, so it resolves to in.wav in the test's own folder.
    fs::create_symlink("in.wav", path("sym.wav"));
    fs::create_directory(path("folder"));
    // A copy of the plug-in that cases can name as an output or --save file; the check after the
    // loop shows it kept its size.
    fs::copy_file(kPlugin, path("copy.aaxdll"));
    // The folder's files before any run: a failed command that creates or removes a file, shot.png
    // or new.wav among them, makes the check at the end of each case fail.
    const std::set<std::string> before = files();

    const std::string in = path("in.wav"), out = path("out.wav"), copy = path("copy.aaxdll"),
                      shot = path("shot.png");
    // The end of the message for a percentage given out of range or as no number.
    const std::string range = "it takes a number from 0 to 100 %";
    // A shared library that is no plug-in library: libsndfile, as loaded here.
    Dl_info sndfile{};
    // dladdr finds the file that holds sf_open in this process, giving the path of a real shared
    // library that has no plug-in entry point.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&sf_open), &sndfile), 0);
    const std::string library = sndfile.dli_fname;
    const std::string notAPlugin = library + ": a shared library without the entry point ACFRegisterPlugin, "
                                             "not a plug-in library";
    // An X display that does not exist, passed on to one screenshot case.
    Inherited noSuchDisplay;
    noSuchDisplay.display = ":77";
    // Each case gives a command line, its expected exit status (1 for bad input, 2 for a usage
    // error), text that standard error must contain, and what the child process inherits.
    const struct
    {
        std::vector<std::string> args;
        int status;
        std::string message;
        // The cases that give {1 << 20} or {4096} set its first member, the size limit their
        // comments describe for files the command writes.
        Inherited inherited = {};
    } cases[] = {
        {{"render", kPlugin, path("missing.wav"), out}, 1, "missing.wav: No such file or directory"},
        {{"render", kPlugin, path("cut.wav"), out},
         1,
         "cut.wav: truncated WAV file: its data chunk claims 6000"},
        {{"render", kPlugin, path("cutriff.wav"), out},
         1,
         "cutriff.wav: truncated WAV file: its data chunk claims 6000 bytes, the file holds 5000"},
        {{"render", kPlugin, path("header.wav"), out},
         1,
         "header.wav: its 'fmt ' chunk at byte 12 claims 16 bytes"},
        {{"render", kPlugin, path("empty.wav"), out}, 1, "empty.wav: not a readable WAV file"},
        {{"render", kPlugin, path("cutx.wav"), out},
         1,
         "cutx.wav: truncated WAV file: its data chunk claims 8000 bytes, the file holds 7999"},
        {{"render", kPlugin, path("cutrifx.wav"), out},
         1,
         "cutrifx.wav: truncated WAV file: its data chunk claims 6000 bytes, the file holds 5000"},
        // Refused before any audio: the output cannot grow past 1 MiB.
        {{"render", kPlugin, path("huge.wav"), out},
         1,
         "huge.wav: too large for a WAV file: its data chunk of unknown size runs 4294967296 bytes to the "
         "end of the file, more than the 4294967295 bytes a data chunk can hold",
         {1 << 20}},
        {{"render", kPlugin, path("full.wav"), out},
         1,
         "cannot write " + out + ": " + std::to_string((maxData - 128) / 8) +
             " frames would take it past the 4 GiB a WAV file can hold",
         {1 << 20}},
        {{"render", kPlugin, path("ulaw.wav"), out},
         1,
         "ulaw.wav: U-Law is not supported (8-, 16-, 24- or 32-bit PCM, or 32- or 64-bit float)"},
        {{"render", kPlugin, path("alawx.wav"), out}, 1, "alawx.wav: A-Law is not supported"},
        {{"render", kPlugin, path("ima.wav"), out}, 1, "ima.wav: IMA ADPCM is not supported"},
        {{"render", kPlugin, path("ms.wav"), out}, 1, "ms.wav: Microsoft ADPCM is not supported"},
        {{"render", kPlugin, path("gsm.wav"), out}, 1, "gsm.wav: GSM 6.10 is not supported"},
        {{"render", kPlugin, path("aiff.wav"), out}, 1, "aiff.wav: not a WAV file"},
        {{"render", kPlugin, path("w64.wav"), out}, 1, "w64.wav: not a WAV file"},
        {{"render", kPlugin, path("flac.wav"), out}, 1, "flac.wav: not a WAV file"},
        {{"render", kPlugin, path("sixx.wav"), out}, 1, "6 channels; only mono and stereo are supported"},
        {{"render", kPlugin, path("22kx.wav"), out}, 1, "22050 Hz is not a sample rate the plug-in runs at"},
        {{"render", kPlugin, path("three.wav"), out}, 1, "3 channels; only mono and stereo are supported"},
        {{"render", kPlugin, path("22k.wav"), out}, 1, "22050 Hz is not a sample rate the plug-in runs at"},
        {{"render", kPlugin, in, out, "--set", "Volume=3"},
         1,
         "unknown parameter \"Volume\"; valid: lowClean (\"Low Clean\"), midClean (\"Mid Clean\"), highClean "
         "(\"High Clean\"), mix (\"Mix\"), MasterBypassID (\"Master Bypass\")"},
        {{"render", kPlugin, in, out, "--set", "Mix=loud"}, 1, "Mix cannot be set to \"loud\": " + range},
        {{"render", kPlugin, in, out, "--set", "Low Clean=1000"},
         1,
         "Low Clean cannot be set to \"1000\": " + range},
        {{"render", kPlugin, in, out, "--set", "Mix=-5"}, 1, "Mix cannot be set to \"-5\": " + range},
        {{"render", kPlugin, in, out, "--set", "Mix=101"}, 1, "Mix cannot be set to \"101\": " + range},
        {{"render", kPlugin, in, out, "--set", "Low Clean=70abc"}, 1, "Low Clean cannot be set to \"70abc\""},
        {{"render", kPlugin, in, out, "--set", "Mix=70 dB"}, 1, "Mix cannot be set to \"70 dB\""},
        {{"render", kPlugin, in, out, "--set", "Mix="}, 1, "Mix cannot be set to \"\""},
        {{"render", kPlugin, in, out, "--set", "Mix=inf"}, 1, "Mix cannot be set to \"inf\""},
        {{"render", kPlugin, in, out, "--set", "Mix=nan"}, 1, "Mix cannot be set to \"nan\""},
        {{"render", kPlugin, in, out, "--set", "Mix=0x10"}, 1, "Mix cannot be set to \"0x10\""},
        {{"render", kPlugin, in, out, "--set", "Mix=1e999"}, 1, "Mix cannot be set to \"1e999\""},
        {{"render", kPlugin, in, out, "--set", "Master Bypass=maybe"},
         1,
         "Master Bypass cannot be set to \"maybe\": it takes Off or On (or 0 or 1)"},
        {{"render", kPlugin, in, out, "--set", "Master Bypass=2"}, 1, "Master Bypass cannot be set to \"2\""},
        {{"render", kPlugin, in, in}, 1, "the output " + in + " is the same file as the input " + in},
        {{"render", kPlugin, in, path("hard.wav")}, 1, "hard.wav is the same file as the input " + in},
        {{"render", kPlugin, in, path("sym.wav")}, 1, "sym.wav is the same file as the input " + in},
        {{"render", kPlugin, path("sym.wav"), path("folder/../in.wav")}, 1, "is the same file as the input"},
        {{"render", kPlugin, in, out, "--save", in},
         1,
         "the --save file " + in + " is the same file as the input"},
        {{"render", kPlugin, in, out, "--save", path("./out.wav")},
         1,
         "is the same file as the output " + out},
        {{"render", kPlugin, in, path("new.wav"), "--save", path("folder/../new.wav")},
         1,
         "the --save file " + path("folder/../new.wav") + " is the same file as the output " +
             path("new.wav")},
        {{"render", kPlugin, in, path("zzzz.state"), "--load", path("zzzz.state")},
         1,
         "is the same file as the --load file"},
        {{"render", copy, in, copy}, 1, "is the same file as the plug-in library " + copy},
        {{"render", copy, in, out, "--save", copy}, 1, "is the same file as the plug-in library " + copy},
        {{"render", kPlugin, in, path("folder")},
         1,
         "cannot write " + path("folder") + ": it is a directory"},
        {{"render", kPlugin, in, out, "--save", path("folder")}, 1, "it is a directory"},
        {{"render", kPlugin, in, "/dev/null"}, 1, "cannot write /dev/null: it is not a regular file"},
        {{"screenshot", kPlugin, shot, "--set", "Mix=loud"}, 1, "Mix cannot be set to \"loud\": " + range},
        {{"screenshot", kPlugin, shot, "--set", "Volume=3"},
         1,
         "unknown parameter \"Volume\"; valid: lowClean"},
        {{"screenshot", kPlugin, shot, "--hover", "Volume"}, 1, "unknown knob \"Volume\""},
        {{"screenshot", kPlugin, path("folder")}, 1, "it is a directory"},
        {{"screenshot", copy, copy}, 1, "is the same file as the plug-in library"},
        {{"screenshot", path("missing.aaxdll"), shot}, 1, "missing.aaxdll: no such plug-in library"},
        {{"screenshot", kPlugin, shot, "--set", "mix"}, 2, "--set needs NAME=TEXT, not \"mix\""},
        {{"screenshot", kPlugin, shot, "--zoom", "2"}, 2, "unknown option --zoom"},
        {{"screenshot", kPlugin}, 2, "usage: corvale-host screenshot PLUGIN OUT.png"},
        // A full disk: files the command writes cannot grow past 4 KiB.
        {{"render", kPlugin, in, out, "--save", path("s.state")},
         1,
         "cannot write " + out + ": File too large",
         {4096}},
        {{"screenshot", kPlugin, shot}, 1, "cannot write " + shot + ": File too large", {4096}},
        {{"render", kPlugin, in, out, "--load", in}, 1, "in.wav: not a Corvale state file"},
        {{"render", kPlugin, in, out, "--load", path("cut.state")}, 1, "truncated state file"},
        {{"render", kPlugin, in, out, "--load", path("missing.state")}, 1, "missing.state: No such file"},
        {{"render", kPlugin, in, out, "--load", path("damaged.state")},
         1,
         "damaged.state: state file is damaged: its checksum does not match"},
        {{"render", kPlugin, in, out, "--load", dir.string()}, 1, "not a state file (not a regular file)"},
        {{"render", kPlugin, dir.string(), out}, 1, dir.string() + ": a directory, not a WAV file"},
        {{"render", kPlugin, in, out, "--load", path("zzzz.state")},
         1,
         "zzzz.state: the plug-in refused chunk 'zzzz'"},
        {{"render", kPlugin, in, out, "--save", path("no/such/dir.state")}, 1, "cannot write"},
        {{"render", kPlugin, in, path("no/such/dir.wav")}, 1, "cannot write"},
        {{"render", path("missing.aaxdll"), in, out}, 1, "missing.aaxdll: no such plug-in library"},
        {{"render", path("text.aaxdll"), in, out}, 1, "cannot load"},
        {{"render", kPlugin, in}, 2, "usage: corvale-host render PLUGIN IN.wav OUT.wav"},
        {{"render", kPlugin, in, out, "--block", "0"}, 2, "--block needs a number of frames from 1 to 4096"},
        {{"render", kPlugin, in, out, "--block", "4097"}, 2, "--block needs"},
        {{"render", kPlugin, in, out, "--block", "12x"}, 2, "--block needs"},
        {{"render", kPlugin, in, out, "--set"}, 2, "--set needs a value"},
        {{"render", kPlugin, in, out, "--set", "--help"}, 2, "--set needs NAME=TEXT, not \"--help\""},
        {{"render", kPlugin, in, out, "--set", "mix"}, 2, "--set needs NAME=TEXT, not \"mix\""},
        {{"render", kPlugin, in, out, "--gain", "3"}, 2, "unknown option --gain"},
        {{"describe", path("missing.aaxdll")}, 1, "no such plug-in library"},
        {{"describe", path("folder")}, 1, path("folder") + ": a directory, not a plug-in library"},
        {{"describe", "/dev/null"}, 1, "/dev/null: a character device, not a plug-in library"},
        {{"describe", library}, 1, notAPlugin},
        {{"render", path("folder"), in, out}, 1, path("folder") + ": a directory, not a plug-in library"},
        {{"render", library, in, out}, 1, notAPlugin},
        {{"screenshot", "/dev/null", shot}, 1, "/dev/null: a character device, not a plug-in library"},
        {{"screenshot", library, shot}, 1, notAPlugin},
        {{"screenshot", kPlugin, shot}, 1, "cannot open the X display :77", noSuchDisplay},
        {{"describe", "--xml", kPlugin}, 2, "unknown option --xml"},
        {{"describe"}, 2, "usage: corvale-host describe [--json] PLUGIN"},
        {{"play", kPlugin}, 2, "unknown command \"play\""},
        {{}, 2, "usage: corvale-host COMMAND"},
    };
    for (const auto& c : cases)
    {
        // The arguments as text, so that a failing expectation names its case.
        const std::string what = ::testing::PrintToString(c.args);
        const Result result = run(c.args, c.inherited);
        EXPECT_EQ(result.status, c.status) << what << "\n" << result.err;
        // The message is found as a substring, so a case may give only part of the line.
        EXPECT_NE(result.err.find(c.message), std::string::npos) << what << "\n" << result.err;
        // Failing commands write nothing to standard output.
        EXPECT_EQ(result.out, "") << what;
        // Only exit status 1 is held to a single line; the line count of a usage error (status 2)
        // is not checked.
        if (c.status == 1)
        {
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << what << "\n"
                                                                                 << result.err;
        }
        // out.wav, in.wav and the folder's list of files are checked after every case, not only
        // those that name them.
        EXPECT_EQ(readText(out), "precious") << what;
        EXPECT_EQ(readText(in), whole) << what;
        EXPECT_EQ(files(), before) << what;
    }
    // Cases that name copy.aaxdll as an output or --save file must leave it at the plug-in's own
    // size.
    EXPECT_EQ(fs::file_size(copy), fs::file_size(kPlugin));
}

// What libsndfile cannot read, or what would be read wrong, is refused with
// a line that names what is wrong in the file.
TEST_F(CommandLine, AnUnreadableWavFileSaysWhatIsWrong)
{
    // Mono 16-bit audio of 100 frames, 200 bytes of data, in a file whose layout the two
    // assertions below pin down.
    writeAudio(path("in.wav"), noise(1, 100, 2), 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::string bytes = readText(path("in.wav"));
    ASSERT_EQ(bytes.compare(12, 4, "fmt "), 0);
    // With fmt at byte 12 and data at byte 36, the fmt chunk takes 24 bytes: its 8-byte header and
    // a 16-byte body.
    ASSERT_EQ(dataChunkAt(bytes), 36u);
    // fmt is the whole fmt chunk with its header; data runs from the data chunk's id to the end of
    // the file.
    const std::string fmt = bytes.substr(12, 24), data = bytes.substr(36);
    // A RIFF header whose size field is 0, for withRiffSize to set, or left at 0 in huge0.wav.
    const std::string riff = "RIFF" + fieldOf(0, 4) + "WAVE";
    // Byte 24 is the sample rate: 12 for the chunk's start, 8 for its header, then 2 bytes of
    // format and 2 of channels.
    writeText(path("rate0.wav"), std::string(bytes).replace(24, 4, fieldOf(0, 4)));
    // The same two chunks with the audio given first, so no format is known before the data.
    writeText(path("fmtlast.wav"), withRiffSize(riff + data + fmt));
    writeText(path("nofmt.wav"), withRiffSize(riff + data));
    // A data chunk left at size 0 before audio (sparse: it takes no disk)
    // that runs past what a data chunk can hold.
    writeText(path("huge0.wav"), riff + fmt + "data" + fieldOf(0, 4));
    // 44 bytes of headers (12 + 24 + 8) followed by 2^32 bytes of zero audio, the 4294967296 the
    // message gives.
    fs::resize_file(path("huge0.wav"), 44 + (uint64_t{1} << 32));
    writeText(path("out.wav"), "precious");
    const struct
    {
        const char* file;
        std::string message;
    } cases[] = {
        {"rate0.wav", "its fmt chunk gives a sample rate of 0 Hz"},
        {"fmtlast.wav",
         "its fmt chunk comes after its data chunk (a WAV file gives its format before its audio)"},
        {"nofmt.wav", "no 'fmt ' chunk: a WAV file gives its format in one before its audio"},
        {"huge0.wav",
         "too large for a WAV file: its data chunk left at size 0 runs 4294967296 bytes to the end "
         "of the file, more than the 4294967295 bytes a data chunk can hold"},
    };
    for (const auto& c : cases)
    {
        // The run's written files are capped at 1 MiB, so a command that began writing the output
        // could not finish it.
        const Result result =
            run({"render", kPlugin, path(c.file), path("out.wav")}, {.fileSizeLimit = 1 << 20});
        EXPECT_EQ(result.status, 1) << c.file;
        // The whole of standard error is compared: the command's name, the input's path and the
        // message on one line.
        EXPECT_EQ(result.err, "corvale-host render: " + path(c.file) + ": " + c.message + "\n");
        EXPECT_EQ(readText(path("out.wav")), "precious") << c.file;
    }
}
