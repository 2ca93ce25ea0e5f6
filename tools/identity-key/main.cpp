// Prints the key the database server's ed25519 authentication keeps for the password read from
// standard input (one line), as db/accounts.sql's register_account takes it: an operator, or the
// demo, registers an account through the procedure without the password reaching the server.
#include "cloud/IdentityKey.h"

#include <QTextStream>

#include <cstdio>

int main()
{
    QTextStream in(stdin);
    const QString password = in.readLine();
    if (password.isEmpty()) {
        std::fputs("usage: identity-key < password-file (the password on the first line)\n", stderr);
        return 2;
    }
    const QString key = IdentityKey::fromPassword(password);
    if (key.isEmpty()) {
        std::fputs("identity-key: the key could not be computed\n", stderr);
        return 1;
    }
    std::printf("%s\n", qPrintable(key));
    return 0;
}
