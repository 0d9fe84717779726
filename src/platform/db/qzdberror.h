#pragma once

#include <QString>

#include <exception>

// A database error. Server errors carry Oracle's text ("ORA-00942: table or view does not
// exist", possibly several lines) and the code as a number; errors of the data-access layer
// itself (client library missing, unmappable data type) carry code 0.
class EDatabaseError : public std::exception
{
public:
    enum class Kind {
        Server,          // an error the database server (or the sample engine) reported
        ClientLibrary,   // the client library could not be loaded
        UnknownDataType, // a bind or result column of a type the driver cannot map
        Layer            // misuse of the data-access layer (no connection, closed query ...)
    };

    EDatabaseError(int code, const QString& message, Kind kind = Kind::Server);

    // "ORA-nnnnn: message" built from the code and Oracle's wording.
    static EDatabaseError ora(int code, const QString& text);

    const QString& message() const { return m_message; }
    int errorCode() const { return m_code; }
    Kind kind() const { return m_kind; }
    // True for errors the Oracle server sent (the driver's native errors).
    bool isNative() const { return m_kind == Kind::Server; }

    // 1-based character offset of the error in the statement text, 0 when unknown.
    int errorOffset() const { return m_offset; }
    void setErrorOffset(int offset) { m_offset = offset; }

    // Array execution: 0-based index of the failing row and the rows done before it;
    // -1 outside array execution.
    int rowIndex() const { return m_rowIndex; }
    void setRowIndex(int row) { m_rowIndex = row; }

    // The session behind the error is gone (the layer may reconnect).
    bool connectionLost() const { return m_connectionLost; }
    void setConnectionLost(bool lost) { m_connectionLost = lost; }

    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    int m_code;
    QString m_message;
    Kind m_kind;
    int m_offset = 0;
    int m_rowIndex = -1;
    bool m_connectionLost = false;
    QByteArray m_utf8;
};

// The error of a call that a C++ exception ended: a database error as it is; any other (a fault
// of the program met on some text) ORA-00600 with `where` and the exception's message, so that
// the call fails and its session, thread and process live on.
EDatabaseError InternalError(const QString& where, const std::exception& e);
