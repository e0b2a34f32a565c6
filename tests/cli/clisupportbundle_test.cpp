// The support bundle: secrets out of the settings text, and "service-cli support-bundle" as support asks a
// customer to run it, with a simulated control unit attached (through "service-sim run") and with none.
#include "processrun.h"
#include "support/settingsredaction.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(SettingsRedaction, LeavesSecretsOutAndTheRestAsWritten)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"password=hunter2", "password=<removed>"},
        {"Database\\Password=\"a b\"", "Database\\Password=<removed>"},
        {"apiToken=abc\r", "apiToken=<removed>\r"},
        {"client_secret=x", "client_secret=<removed>"},
        {"url=postgres://tech:pw@127.0.0.1:5432/log", "url=postgres://tech:<removed>@127.0.0.1:5432/log"},
        {"dsn=host=db user=me password='p w' port=5", "dsn=host=db user=me password=<removed> port=5"},
        {"url=https://example.test/a?user=me&pwd=x", "url=https://example.test/a?user=me&pwd=<removed>"},
        {"url=postgres://tech@127.0.0.1/log", "url=postgres://tech@127.0.0.1/log"},
        {"FirmwareFiles=/opt/fw/a.bin, /opt/fw/b.bin", "FirmwareFiles=/opt/fw/a.bin, /opt/fw/b.bin"},
        {"[Passwords]", "[Passwords]"},
        {"; password=kept in a comment", "; password=kept in a comment"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SettingsRedaction::redact(c.in).toStdString(), c.out) << c.in;
    }
}

class SupportBundleProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // The settings file sits below the data folder, named after the application ("…/Tymbrel.ini").
        ASSERT_TRUE(QDir().mkpath(dataDir() + "/Service Software Vectaris"));
        writeFile(dataDir() + "/Service Software Vectaris/Tymbrel.ini",
                  "[Database]\nurl=postgres://tech:PlantedUrlPw@127.0.0.1:5432/fieldlog\n"
                  "[Cloud]\napiToken=PlantedToken\n[General]\nFirmwareFiles=/opt/fw/kept.bin\n");
        for (int day = 1; day <= 9; ++day) {
            writeFile(dataDir() + QStringLiteral("/service-software_2024-03-0%1_09-07.log").arg(day),
                      QStringLiteral("log of day %1\n").arg(day).toLatin1());
        }
    }

    QString dataDir() const { return home.filePath("data/Tessor/Service Software Vectaris/Tymbrel"); }

    ProcessRun start(const QString& program, const QStringList& arguments)
    {
        return runProcess(program, arguments, home.path());
    }

    // service-cli with a control unit of serial TS-SB-1 on the simulated bus.
    ProcessRun cliWithUnit(const QStringList& arguments)
    {
        return start(SERVICE_SIM_BINARY, QStringList{"run", "--kind", "control-unit", "--serial", "TS-SB-1",
                                                     "--", SERVICE_CLI_BINARY} +
                                             arguments);
    }

    QStringList entries(const QString& zip)
    {
        return QString::fromUtf8(start("unzip", {"-Z1", zip}).out).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir home;
};

TEST_F(SupportBundleProcess, HoldsEveryPartWithoutTheSecrets)
{
    // A snapshot of the attached unit, taken the way the tool takes them, and one of another instrument.
    ASSERT_EQ(cliWithUnit({"options", "read"}).code, 0);
    const QDir snapshots(dataDir() + "/snapshots");
    const QStringList own = snapshots.entryList({"control-unit-TS-SB-1-*.json"});
    ASSERT_EQ(own.size(), 1);
    ASSERT_TRUE(QFile::copy(snapshots.filePath(own.first()),
                            snapshots.filePath("emitter-OTHER-20240101T000000Z.json")));

    const QString withUnit = home.filePath("with-unit.zip");
    const ProcessRun made = cliWithUnit({"support-bundle", "-o", withUnit, "--json"});
    ASSERT_EQ(made.code, 0) << made.out.toStdString() << made.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(made.out).object().value("instrument").toString(), "TS-SB-1");
    const QString withoutUnit = home.filePath("without-unit.zip");
    ASSERT_EQ(start(SERVICE_CLI_BINARY, {"support-bundle", "-o", withoutUnit}).code, 0);

    for (const QString& zip : {withUnit, withoutUnit}) {
        SCOPED_TRACE(zip.toStdString());
        EXPECT_EQ(start("unzip", {"-tq", zip}).code, 0);
        const QStringList names = entries(zip);
        for (const char* part : {"contents.txt", "versions.txt", "connection.txt", "usb-devices.txt",
                                 "settings.ini", "logs/service-software_2024-03-09_09-07.log"}) {
            EXPECT_TRUE(names.contains(part)) << part;
        }
        EXPECT_EQ(names.filter(QRegularExpression("^logs/.+\\.log$")).size(), 7);
        EXPECT_FALSE(names.contains("logs/service-software_2024-03-01_09-07.log"));
        EXPECT_TRUE(names.contains("snapshots/" + own.first()));
        EXPECT_EQ(names.contains("snapshots/emitter-OTHER-20240101T000000Z.json"), zip == withoutUnit);

        const QByteArray everything = start("unzip", {"-p", zip}).out;
        EXPECT_FALSE(everything.contains("PlantedUrlPw"));
        EXPECT_FALSE(everything.contains("PlantedToken"));
        const QByteArray settings = start("unzip", {"-p", zip, "settings.ini"}).out;
        EXPECT_TRUE(settings.contains("FirmwareFiles=/opt/fw/kept.bin")) << settings.toStdString();
        EXPECT_TRUE(settings.contains("postgres://tech:<removed>@127.0.0.1")) << settings.toStdString();
        EXPECT_TRUE(start("unzip", {"-p", zip, "versions.txt"}).out.contains("libusb"));
    }
    const QByteArray bus = start("unzip", {"-p", withUnit, "usb-devices.txt"}).out;
    EXPECT_TRUE(bus.contains("ID 1e84:3000")) << bus.toStdString();
    EXPECT_TRUE(start("unzip", {"-p", withUnit, "connection.txt"}).out.contains("serial TS-SB-1"));
}

} // namespace
