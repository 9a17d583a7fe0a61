// The crossing between code page 1252 and QString.
#include <string>

#include <QString>
#include <QTest>

#include "ui/TextBridge.h"

// Qt Test runs the private slots one by one; a slot whose name ends in _data fills the rows, and
// the slot of the same name without that ending then runs once per row.
class TestTextBridge : public QObject {
  Q_OBJECT

 private slots:
  void EveryByteComesBackUnchanged() {
    std::string all;
    // The counter is an int because an eight-bit one could not reach 256 and the loop would not
    // end.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    QString decoded = skelvane::ToQString(all);
    // One UTF-16 unit per byte: 0x80, for instance, becomes the single unit 0x20AC.
    QCOMPARE(decoded.size(), 256);
    QVERIFY(skelvane::FromQString(decoded) == all);
  }

  void DecodesCodePage1252_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("R1 10K") << QString("R1 10K");
    QTest::newRow("euro and quotes") << QByteArray("\x80 \x93x\x94") << QString("€ “x”");
    QTest::newRow("last of the table") << QByteArray("\x9f") << QString("Ÿ");
    QTest::newRow("latin-1 half") << QByteArray("\xb5\xc4\xff") << QString("µÄÿ");
  }
  void DecodesCodePage1252() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(skelvane::ToQString(std::string(bytes.constData(), bytes.size())), text);
    // Encoding the expected text back makes each row check both directions.
    QCOMPARE(QByteArray::fromStdString(skelvane::FromQString(text)), bytes);
  }

  void CharacterOutsideTheCodePageBecomesQuestionMark_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("greek") << QString("Ω1") << QByteArray("?1");
    QTest::newRow("outside the basic plane") << QString("a😀b") << QByteArray("a?b");
  }
  void CharacterOutsideTheCodePageBecomesQuestionMark() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(QByteArray::fromStdString(skelvane::FromQString(text)), bytes);
  }
};

int RunTextBridgeTest(int argc, char** argv) {
  TestTextBridge test;
  // qExec gives the number of failed tests, so zero means that all passed.
  return QTest::qExec(&test, argc, argv);
}

#include "TextBridgeTest.moc"
