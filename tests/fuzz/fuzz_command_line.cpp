// Command-line splitting with the Windows rules and the %1/%2 substitution of the
// conversion command. Input: the parameter template, then optionally NUL, the source file,
// NUL, the output base.
//
// Property: substitution never changes the number of arguments. Whatever the file names
// hold (blanks, quotes, backslashes, "%1", "%2"), the tool gets exactly as many arguments as
// the template has, and each argument holds the names verbatim where "%1"/"%2" stood; the
// output Korvex checks is the last of those arguments, never a name of its own making.
#include "FuzzSupport.h"
#include "media/ConversionCommand.h"
#include "media/ConversionOutput.h"
#include "util/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QList<QByteArray> in = kxf::parts(data, size, 3);
  const QString templ = QString::fromUtf8(in[0]);
  const QString source =
      in[1].isNull() ? QStringLiteral("/media/My \"clip\" %2 \\\" a b.mp4") : QString::fromUtf8(in[1]);
  const QString base = in[2].isNull() ? QStringLiteral("/out/%1 \"x\\ y\\\\\"") : QString::fromUtf8(in[2]);

  const QStringList plain = kx::splitCommandLine(templ, false);
  kx::splitCommandLine(templ, true);
  const QStringList args = kx::conversionArguments(templ, source, base);
  KXF_CHECK(args.size() == plain.size(), QString::number(plain.size()), QString::number(args.size()));
  for (qsizetype i = 0; i < args.size(); ++i) {
    // An argument without %1/%2 comes through unchanged.
    if (!plain.at(i).contains(QLatin1String("%1")) && !plain.at(i).contains(QLatin1String("%2")))
      KXF_CHECK(args.at(i) == plain.at(i), plain.at(i), args.at(i));
  }
  // Text brought in by a substitution is never substituted again.
  KXF_CHECK(kx::substitutePercentArgs(QStringLiteral("%1"), source, base) == source, source,
            kx::substitutePercentArgs(QStringLiteral("%1"), source, base));
  KXF_CHECK(kx::substitutePercentArgs(QStringLiteral("%2%1"), source, base) == base + source, base + source,
            kx::substitutePercentArgs(QStringLiteral("%2%1"), source, base));

  // The shown command line and the target taken from it.
  const QString bare = kx::bareName(source);
  const QString outBase = kx::outputBase(kx::outputFolder(source, true, QString(), QStringLiteral("/media/")), bare);
  kx::commandLineText(QStringLiteral("/usr/bin/ffmpeg"), templ, source, outBase);

  // The output Korvex checks is always an argument FFmpeg gets: the last one.
  const kx::ConversionCall call = kx::conversionCall(templ, source, base);
  KXF_CHECK(call.arguments == args, args.join(QLatin1Char(' ')), call.arguments.join(QLatin1Char(' ')));
  if (call.output.kind == kx::OutputKind::Unknown) {
    KXF_CHECK(call.output.argument == -1 && call.output.path.isEmpty(), QString(), call.output.path);
  } else {
    KXF_CHECK(call.output.argument == args.size() - 1, QString::number(args.size() - 1),
              QString::number(call.output.argument));
    KXF_CHECK(call.output.path == args.last(), args.last(), call.output.path);
  }
  return 0;
}
