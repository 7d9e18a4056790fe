// Certificates and keys as the openssl command sees them, and what it makes as we see it.

#include "support/warnings.h"

#include <Kestrel/UaPkiCertificate>
#include <Kestrel/UaPkiRsaKeyPair>

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace {

constexpr int keySize = 1024; // the quickest

struct Result
{
    int code = -1;
    QByteArray output;
};

Result openssl(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished() || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAll()};
}

const UaPkiRsaKeyPair& pair()
{
    static const UaPkiRsaKeyPair key(keySize);
    return key;
}

UaPkiIdentity identity()
{
    UaPkiIdentity identity;
    identity.commonName = "Pumpenw\xc3\xa4rter";
    identity.organization = "Stadtwerke \xe6\xb0\xb4, GmbH";
    identity.organizationUnit = "Leitwarte";
    identity.locality = "K\xc3\xb6ln";
    identity.state = "NRW";
    identity.country = "DE";
    return identity;
}

UaPkiCertificateInfo info()
{
    UaPkiCertificateInfo info;
    info.applicationUri = "urn:host:plant:Pump station";
    info.dnsName = "pump-1.example, pump_2";
    info.ipAddress = "192.0.2.7,2001:db8::7";
    info.validitySeconds = 5 * 365 * 86400;
    return info;
}

UaPkiCertificate selfSigned(const UaPkiCertificateInfo& info, const UaPkiIdentity& identity)
{
    return UaPkiCertificate(info, identity, pair().publicKey(), identity, pair().privateKey());
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class tst_UaPki : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        failOnWarnings();
        m_directory = std::make_unique<QTemporaryDir>();
    }
    void createdCertificate();
    void refused_data();
    void refused();
    void convertedNames();
    void issuedCertificate();
    void keySizes_data();
    void keySizes();
    void keyFile_data();
    void keyFile();
    void failedWrites_data();
    void failedWrites();
#ifdef Q_OS_UNIX
    void fullDisk();
#endif
    void foreignCertificates_data();
    void foreignCertificates();
    void unreadableFiles_data();
    void unreadableFiles();
    void specialFiles();
    void chain();
    void everyTruncation();
    void validity();

private:
    QString path(const QString& name) const
    {
        return m_directory->filePath(name);
    }
    QByteArray local(const QString& name) const
    {
        return QFile::encodeName(path(name));
    }

    std::unique_ptr<QTemporaryDir> m_directory;
};

void tst_UaPki::createdCertificate()
{
    const UaPkiCertificate certificate = selfSigned(info(), identity());
    QVERIFY(!certificate.isNull());
    QVERIFY(certificate.toDERFile(local("own.der")));
    QCOMPARE(QDir(m_directory->path()).entryList(QDir::Files), QStringList("own.der"));
    QCOMPARE(
        openssl({"x509", "-inform", "DER", "-in", path("own.der"), "-out", path("own.pem")}).code,
        0);

    const QString text = openssl({"x509", "-in", path("own.pem"), "-noout", "-text", "-nameopt",
                                  "multiline,utf8,-esc_msb"})
                             .output;
    for (const char* pattern : {
             "Version: 3 ",
             "Signature Algorithm: sha256WithRSAEncryption",
             "X509v3 Basic Constraints: critical\\s+CA:FALSE",
             "X509v3 Key Usage: critical\\s+Digital Signature, Non Repudiation, Key Encipherment, "
             "Data Encipherment\\n",
             "X509v3 Extended Key Usage: \\s+TLS Web Server Authentication, TLS Web Client",
             "Subject Alternative Name: \\s+URI:urn:host:plant:Pump station, "
             "DNS:pump-1.example, DNS:pump_2, IP Address:192.0.2.7, "
             "IP Address:2001:DB8:0:0:0:0:0:7",
             "X509v3 Subject Key Identifier",
             "X509v3 Authority Key Identifier",
             "commonName\\s+= Pumpenw\u00e4rter",
             "organizationName\\s+= Stadtwerke \u6c34, GmbH",
             "organizationalUnitName\\s+= Leitwarte",
             "countryName\\s+= DE",
         })
        QVERIFY2(text.contains(QRegularExpression(QString::fromUtf8(pattern))),
                 (pattern + QByteArray(" is not in\n") + text.toUtf8()).constData());
    const Result verified =
        openssl({"verify", "-x509_strict", "-CAfile", path("own.pem"), path("own.pem")});
    QVERIFY2(verified.code == 0, verified.output);

    const UaPkiCertificate read = UaPkiCertificate::fromDERFile(local("own.der"));
    QCOMPARE(read.toDER(), certificate.toDER());
    for (const UaPkiIdentity& who : {read.subject(), read.issuer()}) {
        QCOMPARE(who.commonName.bytes(), identity().commonName.bytes());
        QCOMPARE(who.organization.bytes(), identity().organization.bytes());
        QCOMPARE(who.organizationUnit.bytes(), identity().organizationUnit.bytes());
        QCOMPARE(who.locality.bytes(), identity().locality.bytes());
        QCOMPARE(who.state.bytes(), identity().state.bytes());
        QCOMPARE(who.country.bytes(), identity().country.bytes());
    }
    QCOMPARE(read.info().applicationUri.bytes(), info().applicationUri.bytes());
    QCOMPARE(read.info().dnsName.toUtf8(), "pump-1.example, pump_2");
    QCOMPARE(read.info().ipAddress.toUtf8(), "192.0.2.7, 2001:db8::7");
    QCOMPARE(read.info().validitySeconds, info().validitySeconds);
    QCOMPARE(read.publicKey().keySize(), keySize);
    const Result digest = openssl({"dgst", "-sha1", "-r", path("own.der")});
    QCOMPARE(digest.output.left(40), read.thumbprint().bytes().toHex());
    QVERIFY(qAbs(UaDateTime::now().ticks() - read.validFrom().ticks()) < 60 * 10'000'000LL);
    QVERIFY(read.isValid());

    // 64 bits and more, positive, and another one each time.
    const UaByteString other = selfSigned(info(), identity()).serialNumber();
    QVERIFY(read.serialNumber().length() >= 8);
    QVERIFY(read.serialNumber() != other);
    QVERIFY(!text.contains("(Negative)"));
}

using Change = void (*)(UaPkiCertificateInfo&, UaPkiIdentity&);

void tst_UaPki::refused_data()
{
    QTest::addColumn<Change>("change");
    const std::pair<const char*, Change> rows[] = {
        {"country of one letter", [](auto&, auto& who) { who.country = "D"; }},
        {"country of three letters", [](auto&, auto& who) { who.country = "DEU"; }},
        {"country of digits", [](auto&, auto& who) { who.country = "D1"; }},
        {"country beyond ASCII", [](auto&, auto& who) { who.country = "\xc3\x96"; }},
        {"no common name", [](auto&, auto& who) { who.commonName = UaString(); }},
        {"long common name",
         [](auto&, auto& who) { who.commonName = UaString(QByteArray(65, 'x')); }},
        {"common name with NUL",
         [](auto&, auto& who) { who.commonName = UaString(QByteArray("a\0b", 3)); }},
        {"broken UTF-8", [](auto&, auto& who) { who.locality = "K\xf6ln"; }},
        {"no URI", [](auto& what, auto&) { what.applicationUri = UaString(); }},
        {"URI with a line end", [](auto& what, auto&) { what.applicationUri = "urn:a\nb"; }},
        {"IP: a name", [](auto& what, auto&) { what.ipAddress = "localhost"; }},
        {"IP: short", [](auto& what, auto&) { what.ipAddress = "127.1"; }},
        {"IP: octal", [](auto& what, auto&) { what.ipAddress = "010.0.0.1"; }},
        {"IP: range", [](auto& what, auto&) { what.ipAddress = "256.0.0.1"; }},
        {"IP: scope", [](auto& what, auto&) { what.ipAddress = "fe80::1%eth0"; }},
        {"IP: the second", [](auto& what, auto&) { what.ipAddress = "127.0.0.1, x"; }},
        {"DNS: a space", [](auto& what, auto&) { what.dnsName = "a b"; }},
        {"DNS: a URL", [](auto& what, auto&) { what.dnsName = "http://a"; }},
        {"validity of zero", [](auto& what, auto&) { what.validitySeconds = 0; }},
        {"negative validity", [](auto& what, auto&) { what.validitySeconds = -1; }},
        {"beyond 9999", [](auto& what, auto&) { what.validitySeconds = 8000LL * 366 * 86400; }},
        {"endless",
         [](auto& what, auto&) { what.validitySeconds = std::numeric_limits<qint64>::max(); }},
    };
    for (const auto& [name, change] : rows)
        QTest::newRow(name) << change;
}

void tst_UaPki::refused()
{
    QFETCH(Change, change);
    UaPkiCertificateInfo what = info();
    UaPkiIdentity who = identity();
    change(what, who);
    const UaPkiCertificate certificate = selfSigned(what, who);
    QVERIFY(certificate.isNull());
    QVERIFY(!certificate.toDERFile(local("own.der")));
    QVERIFY(QDir(m_directory->path()).isEmpty());
    // A certificate that is none answers all the same.
    QVERIFY(!certificate.isValid());
    QVERIFY(certificate.toDER().isNull());
    QVERIFY(certificate.thumbprint().isNull());
    QVERIFY(certificate.serialNumber().isNull());
    QVERIFY(certificate.commonName().isEmpty());
    QCOMPARE(certificate.publicKey().keySize(), 0);
}

void tst_UaPki::convertedNames()
{
    UaPkiCertificateInfo what;
    what.applicationUri = "urn:w\xc3\xb6rt:x";
    what.dnsName = "k\xc3\xb6ln.example, HOST-1";
    const UaPkiCertificate certificate = selfSigned(what, identity());
    QCOMPARE(certificate.info().applicationUri.toUtf8(), "urn:w%C3%B6rt:x");
    QCOMPARE(certificate.info().dnsName.toUtf8(), "xn--kln-sna.example, HOST-1");
    QCOMPARE(certificate.info().ipAddress.toUtf8(), "");
}

void tst_UaPki::issuedCertificate()
{
    UaPkiIdentity authority;
    authority.commonName = "Authority";
    const UaPkiRsaKeyPair authorityKey(keySize);
    const UaPkiCertificate issued(info(), identity(), pair().publicKey(), authority,
                                  authorityKey.privateKey());
    QCOMPARE(issued.issuer().commonName.toUtf8(), "Authority");
    QCOMPARE(issued.commonName().bytes(), identity().commonName.bytes());
    QVERIFY(issued.toDERFile(local("issued.der")));

    QVERIFY(authorityKey.toPEMFile(local("ca.key")));
    QCOMPARE(
        openssl({"req", "-x509", "-new", "-key", path("ca.key"), "-subj", "/CN=Authority", "-days",
                 "2000", "-addext", "keyUsage=critical,keyCertSign", "-out", path("ca.pem")})
            .code,
        0);
    const Result verified =
        openssl({"verify", "-x509_strict", "-CAfile", path("ca.pem"), path("issued.der")});
    QVERIFY2(verified.code == 0, verified.output);
}

void tst_UaPki::keySizes_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("size");
    for (const int bits : {1024, 2048, 3072})
        QTest::addRow("%d", bits) << bits << bits;
    for (const int bits : {-1, 0, 512, 1023, 4097, std::numeric_limits<int>::max()})
        QTest::addRow("%d", bits) << bits << 0;
}

void tst_UaPki::keySizes()
{
    QFETCH(int, bits);
    const UaPkiRsaKeyPair key(bits);
    QTEST(key.publicKey().keySize(), "size");
    QCOMPARE(key.isNull(), key.publicKey().isNull());
    if (key.isNull()) {
        QVERIFY(!key.toPEMFile(local("key.pem")));
        QVERIFY(UaPkiCertificate(info(), identity(), key.publicKey(), identity(), key.privateKey())
                    .isNull());
    }
}

void tst_UaPki::keyFile_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::newRow("none") << QByteArray();
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("password") << QByteArray("geheim w\xc3\xb6rt");
}

void tst_UaPki::keyFile()
{
    QFETCH(QByteArray, password);
    const QString file = path("k\u00f6y 100%.pem");
    write(file, "what was there before"); // and readable by all
    QVERIFY(
        pair().toPEMFile(QFile::encodeName(file), password.isNull() ? nullptr : password.data()));
    const auto ours = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    QCOMPARE(QFile(file).permissions(), ours);
    QCOMPARE(QDir(m_directory->path()).entryList(QDir::Files).size(), 1);

    const QByteArray pem = contents(file);
    QCOMPARE(pem.startsWith("-----BEGIN ENCRYPTED PRIVATE KEY-----"), !password.isEmpty());
    write(path("password"), password + '\n');
    const Result key =
        openssl({"pkey", "-in", file, "-passin", "file:" + path("password"), "-text", "-noout"});
    QVERIFY2(key.code == 0, key.output);
    QVERIFY(key.output.contains("(1024 bit"));
    if (!password.isEmpty())
        QVERIFY(openssl({"pkey", "-in", file, "-passin", "pass:wrong", "-noout"}).code != 0);

    // The two belong together.
    QVERIFY(selfSigned(info(), identity()).toDERFile(local("own.der")));
    const Result fromKey =
        openssl({"pkey", "-in", file, "-passin", "file:" + path("password"), "-pubout"});
    QCOMPARE(fromKey.output, openssl({"x509", "-in", path("own.der"), "-noout", "-pubkey"}).output);
}

void tst_UaPki::failedWrites_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("no directory") << "missing/file";
    QTest::newRow("a directory") << "directory";
    QTest::newRow("a device") << "/dev/full";
    QTest::newRow("nothing") << "";
    QTest::newRow("a file as directory") << "file/file";
}

void tst_UaPki::failedWrites()
{
    QFETCH(QString, target);
    QVERIFY(QDir(m_directory->path()).mkdir("directory"));
    write(path("file"), "file");
    const QByteArray name = target.isEmpty()
                                ? QByteArray()
                                : QFile::encodeName(QDir(path("")).absoluteFilePath(target));
    QVERIFY(!selfSigned(info(), identity()).toDERFile(name));
    QVERIFY(!pair().toPEMFile(name));
    QCOMPARE(QDir(m_directory->path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList({"directory", "file"}));
    QCOMPARE(contents(path("file")), QByteArray("file"));
    QVERIFY(!QFileInfo("/dev/full").isFile());
}

#ifdef Q_OS_UNIX
// As on a disk that gets full half-way: the old files stay, and nothing else does.
void tst_UaPki::fullDisk()
{
    write(path("own.der"), "old certificate");
    write(path("own.pem"), "old key");
    const UaPkiCertificate certificate = selfSigned(info(), identity());
    rlimit before{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{100, before.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    const bool certificateWritten = certificate.toDERFile(local("own.der"));
    const bool keyWritten = pair().toPEMFile(local("own.pem"));
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, handler);
    QVERIFY(!certificateWritten);
    QVERIFY(!keyWritten);
    QCOMPARE(contents(path("own.der")), QByteArray("old certificate"));
    QCOMPARE(contents(path("own.pem")), QByteArray("old key"));
    QCOMPARE(QDir(m_directory->path()).entryList(QDir::Files).size(), 2);
}
#endif

void tst_UaPki::foreignCertificates_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("names");     // common name|organization|units|country
    QTest::addColumn<QString>("addresses"); // application URI|DNS|IP
    QTest::addColumn<int>("bits");
    const QStringList rsa = {"-newkey", "rsa:1024"};
    QTest::newRow("EC key") << QStringList{"-newkey",  "ec",
                                           "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                           "-subj",    "/CN=Curve"}
                            << "Curve|||"
                            << "||" << 256;
    QTest::newRow("no common name") << rsa + QStringList{"-subj", "/O=Works"} << "|Works||"
                                    << "||" << 1024;
    QTest::newRow("several units")
        << rsa + QStringList{"-subj", "/C=AT/O=Works/OU=North/OU=Pumps, old/CN=x"}
        << "x|Works|North, Pumps, old|AT"
        << "||" << 1024;
    QTest::newRow("multi-byte names")
        << rsa + QStringList{"-utf8", "-subj",
                             QString::fromUtf8("/O=\xe6\xb0\xb4/CN=\xf0\x9f\x9a\xb0")}
        << QString::fromUtf8("\xf0\x9f\x9a\xb0|\xe6\xb0\xb4||") << "||" << 1024;
    QTest::newRow("several of each")
        << rsa + QStringList{"-subj", "/CN=x", "-addext",
                             "subjectAltName=DNS:a,URI:urn:first,IP:10.0.0.1,URI:urn:second,"
                             "DNS:b,IP:::1,email:x@y"}
        << "x|||"
        << "urn:first|a, b|10.0.0.1, ::1" << 1024;
    // The addresses 10.0.0.1 and 1.2.3, the name "a", NUL, "b".
    const QString strangeNames = "3010"
                                 "87040a000001"
                                 "8703010203"
                                 "8203610062";
    QTest::newRow("strange names")
        << rsa + QStringList{"-subj", "/CN=x", "-addext", "subjectAltName=DER:" + strangeNames}
        << "x|||" << QString("|a%1b|10.0.0.1").arg(QChar(QChar::ReplacementCharacter)) << 1024;
    QTest::newRow("broken extension")
        << rsa + QStringList{"-subj", "/CN=x", "-addext", "subjectAltName=DER:30ff"} << "x|||"
        << "||" << 1024;
}

void tst_UaPki::foreignCertificates()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, bits);
    const Result made = openssl(
        QStringList{"req", "-x509", "-nodes", "-keyout", path("key"), "-out", path("c.pem")} +
        arguments);
    QVERIFY2(made.code == 0, made.output);
    QCOMPARE(openssl({"x509", "-in", path("c.pem"), "-outform", "DER", "-out", path("c.der")}).code,
             0);
    const UaPkiCertificate der = UaPkiCertificate::fromDERFile(local("c.der"));
    const UaPkiCertificate pem = UaPkiCertificate::fromPEMFile(local("c.pem"));
    QVERIFY(!der.isNull());
    QCOMPARE(pem.toDER(), der.toDER());
    QVERIFY(UaPkiCertificate::fromPEMFile(local("c.der")).isNull());
    QVERIFY(UaPkiCertificate::fromDERFile(local("c.pem")).isNull());

    const UaPkiIdentity& who = der.subject();
    const QByteArrayList names = {who.commonName.bytes(), who.organization.bytes(),
                                  who.organizationUnit.bytes(), who.country.bytes()};
    const QByteArrayList addresses = {der.info().applicationUri.bytes(), der.info().dnsName.bytes(),
                                      der.info().ipAddress.bytes()};
    QTEST(QString::fromUtf8(names.join('|')), "names");
    QTEST(QString::fromUtf8(addresses.join('|')), "addresses");
    QCOMPARE(der.publicKey().keySize(), bits);
}

void tst_UaPki::unreadableFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    const QByteArray der = selfSigned(info(), identity()).toDER().bytes();
    const QByteArray pem = "-----BEGIN CERTIFICATE-----\n" + der.toBase64() + "\n";
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("text") << QByteArray("no certificate");
    QTest::newRow("zeros") << QByteArray(1000, '\0');
    QTest::newRow("long length") << QByteArray::fromHex("3084ffffffff3084ffffffff");
    QTest::newRow("endless nesting") << QByteArray(100'000, '\x30');
    QTest::newRow("PEM without an end") << pem;
    QTest::newRow("PEM of a key") << QByteArray(
        "-----BEGIN PRIVATE KEY-----\nMAA=\n-----END PRIVATE KEY-----\n");
    // OpenSSL by itself would ask at the terminal.
    QTest::newRow("PEM with a password")
        << QByteArray("-----BEGIN CERTIFICATE-----\nProc-Type: 4,ENCRYPTED\n"
                      "DEK-Info: AES-128-CBC,00112233445566778899AABBCCDDEEFF\n\n"
                      "AAAAAAAAAAAAAAAAAAAAAA==\n-----END CERTIFICATE-----\n");
    QTest::newRow("too large") << der + QByteArray(UaPkiCertificate::maxFileSize, ' ');
}

void tst_UaPki::unreadableFiles()
{
    QFETCH(QByteArray, content);
    write(path("file"), content);
    QVERIFY(UaPkiCertificate::fromDERFile(local("file")).isNull());
    QVERIFY(UaPkiCertificate::fromPEMFile(local("file")).isNull());
}

void tst_UaPki::specialFiles()
{
    QVERIFY(UaPkiCertificate::fromDERFile(nullptr).isNull());
    QVERIFY(UaPkiCertificate::fromDERFile("").isNull());
    QVERIFY(UaPkiCertificate::fromPEMFile(QFile::encodeName(m_directory->path())).isNull());
    QVERIFY(UaPkiCertificate::fromPEMFile(local("missing")).isNull());
#ifdef Q_OS_UNIX
    QCOMPARE(mkfifo(local("pipe"), 0600), 0);
    QVERIFY(UaPkiCertificate::fromDERFile(local("pipe")).isNull()); // and no waiting for a writer
    QVERIFY(UaPkiCertificate::fromDERFile("/dev/zero").isNull());
#endif
    QFile huge(path("huge"));
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(1 << 30)); // sparse
    QVERIFY(UaPkiCertificate::fromDERFile(local("huge")).isNull());
}

// The first certificate counts, whatever follows it.
void tst_UaPki::chain()
{
    const UaByteString first = selfSigned(info(), identity()).toDER();
    const UaByteString second = selfSigned(info(), identity()).toDER();
    for (const QByteArray& rest : {second.bytes(), QByteArray("trailing")}) {
        write(path("c.der"), first.bytes() + rest);
        QCOMPARE(UaPkiCertificate::fromDERFile(local("c.der")).toDER(), first);
    }
    QVERIFY(pair().toPEMFile(local("key.pem")));
    write(path("c.pem"), "a comment\n" + contents(path("key.pem")) +
                             "-----BEGIN CERTIFICATE-----\n" + first.bytes().toBase64() +
                             "\n-----END CERTIFICATE-----\n-----BEGIN CERTIFICATE-----\n" +
                             second.bytes().toBase64() + "\n-----END CERTIFICATE-----\n");
    QCOMPARE(UaPkiCertificate::fromPEMFile(local("c.pem")).toDER(), first);
}

void tst_UaPki::everyTruncation()
{
    const QByteArray der = selfSigned(info(), identity()).toDER().bytes();
    for (int size = 0; size < der.size(); ++size)
        QVERIFY2(UaPkiCertificate::fromDER(UaByteString(der.left(size))).isNull(),
                 QByteArray::number(size));
    // A byte that is another one may decode, but never do harm.
    for (int i = 0; i < der.size(); ++i) {
        QByteArray damaged = der;
        damaged[i] = char(~damaged[i]);
        const UaPkiCertificate read = UaPkiCertificate::fromDER(UaByteString(damaged));
        read.publicKey().keySize();
        QVERIFY(read.info().dnsName.size() < der.size());
    }
}

void tst_UaPki::validity()
{
    UaPkiCertificateInfo what = info();
    const UaDateTime last = UaDateTime::fromString("9999-12-31T00:00:00Z");
    constexpr qint64 second = 10'000'000;
    what.validitySeconds = (last.ticks() - UaDateTime::now().ticks()) / second;
    const UaPkiCertificate certificate = selfSigned(what, identity());
    const UaDateTime from = certificate.validFrom();
    const UaDateTime to = certificate.validTo();
    QVERIFY(qAbs(to.ticks() - last.ticks()) <= 2 * second);
    QVERIFY(certificate.isValid());
    QVERIFY(certificate.isValid(from));
    QVERIFY(certificate.isValid(to));
    QVERIFY(!certificate.isValid(UaDateTime(from.ticks() - 1)));
    QVERIFY(!certificate.isValid(UaDateTime(to.ticks() + 1)));
}

QTEST_GUILESS_MAIN(tst_UaPki)
#include "tst_uapki.moc"
