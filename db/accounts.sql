-- Accounts that act only for themselves. Run in the database of the cloud's tables, after
-- schema.sql and grants.sql (scripts/db.sh does); running it again changes nothing.
--
-- Every account is a database identity of its own: its user name is the login, its password is
-- checked by the server's ed25519 plugin, so neither the password nor anything derived from it is
-- readable by a client. An identity holds one role, vantorel_account, that reaches the account's
-- rows only through the my_* views below; the views pick the rows of the connected user.
-- Accounts are created by one procedure (register_account) that the registrar account may call
-- and nothing else; existing accounts of a shared-account cloud move with claim_identity.

SET NAMES utf8mb4;
INSTALL PLUGIN IF NOT EXISTS ed25519 SONAME 'auth_ed25519';

-- Stored programs keep the mode they were created in. Without NO_BACKSLASH_ESCAPES, the text that
-- QUOTE() makes is read back as exactly the value it quoted.
SET SESSION sql_mode = 'STRICT_ALL_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

CREATE ROLE IF NOT EXISTS vantorel_account;

-- The owner of the views and procedures. Nobody logs in as it (locked); what it may do is done
-- only through the statements written below.
CREATE USER IF NOT EXISTS 'vantorel_definer'@'localhost' ACCOUNT LOCK;
ALTER USER 'vantorel_definer'@'localhost' ACCOUNT LOCK;
-- Creating an identity: CREATE USER, handing on the role, and making it the identity's default
-- role (the server keeps default roles in the mysql database, hence UPDATE there).
GRANT CREATE USER ON *.* TO 'vantorel_definer'@'localhost';
GRANT UPDATE ON mysql.* TO 'vantorel_definer'@'localhost';
GRANT SELECT ON mysql.global_priv TO 'vantorel_definer'@'localhost';
GRANT vantorel_account TO 'vantorel_definer'@'localhost' WITH ADMIN OPTION;
GRANT SELECT, INSERT, DELETE ON re_customers TO 'vantorel_definer'@'localhost';
GRANT SELECT, INSERT, DELETE, UPDATE (Write_Param, R_command) ON re_parameters TO 'vantorel_definer'@'localhost';
GRANT SELECT, INSERT, DELETE ON re_data TO 'vantorel_definer'@'localhost';

-- The registrar: its credentials are the ones an installed client holds. Created locked; the
-- operator gives it a password and unlocks it (scripts/db.sh does for its private server).
CREATE USER IF NOT EXISTS 'vantorel_registrar'@'127.0.0.1' ACCOUNT LOCK;

-- A registration checks e-mail addresses: an index keeps that from reading every account.
CREATE INDEX IF NOT EXISTS ix_customers_email ON re_customers (R_email);

-- The connected account's login: the user name of SESSION_USER() (inside a DEFINER view,
-- CURRENT_USER() would be the definer), cut at the last '@', since a login may hold one itself.
-- It is compared twice: "=" finds the row through the login index, BINARY makes it exact, so a
-- login that differs in letter case, or only by trailing spaces, is another account.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' SQL SECURITY DEFINER VIEW my_data AS
  SELECT EID, R_login, R_data, ttim FROM re_data
  WHERE R_login = LEFT(SESSION_USER(), CHAR_LENGTH(SESSION_USER()) - LOCATE('@', REVERSE(SESSION_USER())))
    AND BINARY R_login = LEFT(SESSION_USER(), CHAR_LENGTH(SESSION_USER()) - LOCATE('@', REVERSE(SESSION_USER())));

CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' SQL SECURITY DEFINER VIEW my_parameters AS
  SELECT EID, R_login, Dev_param, Write_Param, R_command FROM re_parameters
  WHERE R_login = LEFT(SESSION_USER(), CHAR_LENGTH(SESSION_USER()) - LOCATE('@', REVERSE(SESSION_USER())))
    AND BINARY R_login = LEFT(SESSION_USER(), CHAR_LENGTH(SESSION_USER()) - LOCATE('@', REVERSE(SESSION_USER())))
  WITH CHECK OPTION;

-- Without the password hash.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' SQL SECURITY DEFINER VIEW my_customer AS
  SELECT EID, R_login, R_email, Central_model FROM re_customers
  WHERE R_login = LEFT(SESSION_USER(), CHAR_LENGTH(SESSION_USER()) - LOCATE('@', REVERSE(SESSION_USER())))
    AND BINARY R_login = LEFT(SESSION_USER(), CHAR_LENGTH(SESSION_USER()) - LOCATE('@', REVERSE(SESSION_USER())));

-- All an account may do: read its live row, its parameter rows and its customer row, write the
-- parameter record for the unit and the command word of its own row, read the version catalogue.
GRANT SELECT ON my_data TO vantorel_account;
GRANT SELECT, UPDATE (Write_Param, R_command) ON my_parameters TO vantorel_account;
GRANT SELECT ON my_customer TO vantorel_account;
GRANT SELECT ON sx_version TO vantorel_account;

DELIMITER //

-- Creates the identity `login`@'%' with the ed25519 key `ed25519_key` (the base64 public key the
-- plugin stores, derived from the password on the client, so no password reaches the server), the
-- role as its default. Every value spliced into the statements goes through QUOTE().
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' PROCEDURE create_account_identity(
  IN p_login VARCHAR(64), IN p_ed25519_key VARCHAR(64))
  MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
  IF p_ed25519_key IS NULL OR p_ed25519_key NOT REGEXP '^[A-Za-z0-9+/]{43}$' THEN
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30006, MESSAGE_TEXT = 'the key is not an ed25519 key';
  END IF;
  SET @vantorel_identity_sql = CONCAT('CREATE USER ', QUOTE(p_login), '@''%'' IDENTIFIED VIA ed25519 USING ', QUOTE(p_ed25519_key));
  PREPARE identity_statement FROM @vantorel_identity_sql;
  EXECUTE identity_statement;
  DEALLOCATE PREPARE identity_statement;
  SET @vantorel_identity_sql = CONCAT('GRANT vantorel_account TO ', QUOTE(p_login), '@''%''');
  PREPARE identity_statement FROM @vantorel_identity_sql;
  EXECUTE identity_statement;
  DEALLOCATE PREPARE identity_statement;
  SET @vantorel_identity_sql = CONCAT('SET DEFAULT ROLE vantorel_account FOR ', QUOTE(p_login), '@''%''');
  PREPARE identity_statement FROM @vantorel_identity_sql;
  EXECUTE identity_statement;
  DEALLOCATE PREPARE identity_statement;
  SET @vantorel_identity_sql = NULL;
END//

CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' PROCEDURE drop_account_identity(IN p_login VARCHAR(64))
  MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
  SET @vantorel_identity_sql = CONCAT('DROP USER IF EXISTS ', QUOTE(p_login), '@''%''');
  PREPARE identity_statement FROM @vantorel_identity_sql;
  EXECUTE identity_statement;
  DEALLOCATE PREPARE identity_statement;
  SET @vantorel_identity_sql = NULL;
END//

-- True when any user or role of the server has this name, in any letter case.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' FUNCTION identity_name_taken(p_login VARCHAR(64))
  RETURNS BOOLEAN READS SQL DATA SQL SECURITY DEFINER
  RETURN EXISTS (SELECT 1 FROM mysql.global_priv
                 WHERE CONVERT(User USING utf8mb4) COLLATE utf8mb4_general_ci = p_login COLLATE utf8mb4_general_ci)//

-- Registration. Repeats every check of the client that protects other accounts or the server,
-- then creates the identity first and the three rows in one transaction; when the rows fail, the
-- identity is dropped again, so no half-made account remains. Refusals are errors 30001-30012.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' PROCEDURE register_account(
  IN p_login VARCHAR(255), IN p_ed25519_key VARCHAR(255), IN p_email VARCHAR(1024), IN p_model VARCHAR(255), IN p_eid VARCHAR(255))
  MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
  DECLARE identity_made BOOLEAN DEFAULT FALSE;
  DECLARE last_login VARCHAR(64);
  DECLARE last_eid VARCHAR(11);
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    ROLLBACK;
    IF identity_made THEN
      CALL drop_account_identity(p_login);
    END IF;
    RESIGNAL;
  END;

  IF p_login IS NULL OR CHAR_LENGTH(p_login) < 8 OR CHAR_LENGTH(p_login) > 64 THEN
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30001, MESSAGE_TEXT = 'the login must have 8 to 64 characters';
  END IF;
  -- The server keeps user names in a three-byte character set: a login it cannot keep is refused
  -- here rather than stored as another name.
  IF p_login REGEXP '[ \t]|[ąćęłńóśźżĄĆĘŁŃÓŚŹŻ]'
     OR BINARY CONVERT(CONVERT(p_login USING utf8mb3) USING utf8mb4) <> BINARY p_login THEN
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30002, MESSAGE_TEXT = 'the login holds a character that is not allowed';
  END IF;
  IF p_email IS NULL OR CHAR_LENGTH(p_email) < 6 OR CHAR_LENGTH(p_email) > 255 THEN
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30003, MESSAGE_TEXT = 'the e-mail address must have 6 to 255 characters';
  END IF;
  IF p_model IS NULL OR CHAR_LENGTH(p_model) < 1 OR CHAR_LENGTH(p_model) > 64 THEN
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30004, MESSAGE_TEXT = 'the unit model must have 1 to 64 characters';
  END IF;
  IF p_eid IS NULL OR p_eid NOT REGEXP '^-?[0-9]{1,10}$'
     OR CAST(p_eid AS SIGNED) < -2147483648 OR CAST(p_eid AS SIGNED) > 2147483647 THEN
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30005, MESSAGE_TEXT = 'the unit identifier is not a 32-bit number';
  END IF;

  -- As the client decides: the last account (in the order they were made) with this login or this
  -- unit says which is taken.
  SELECT R_login, EID INTO last_login, last_eid FROM re_customers
    WHERE R_login = p_login OR EID = p_eid ORDER BY id DESC LIMIT 1;
  IF last_login IS NOT NULL THEN
    IF last_login = p_login AND last_eid <> p_eid THEN
      SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30010, MESSAGE_TEXT = 'the login is taken';
    END IF;
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30011, MESSAGE_TEXT = 'the unit is registered';
  END IF;
  -- A login that is the name of any other user of the server (an operator's, the unit's) is taken.
  IF identity_name_taken(p_login) THEN
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30010, MESSAGE_TEXT = 'the login is taken';
  END IF;
  IF EXISTS (SELECT 1 FROM re_customers WHERE R_email = p_email) THEN
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30012, MESSAGE_TEXT = 'the e-mail address is taken';
  END IF;

  -- CREATE USER ends any open transaction, so the identity comes first; a second registration of
  -- the same login fails here, before it has written anything.
  CALL create_account_identity(p_login, p_ed25519_key);
  SET identity_made = TRUE;
  START TRANSACTION;
  -- The password stays with the server's identity: the hash column holds no password.
  INSERT INTO re_customers (EID, R_login, R_pass, R_email, Central_model) VALUES (p_eid, p_login, '', p_email, p_model);
  INSERT INTO re_parameters (EID, R_login, Dev_param, R_command) VALUES (p_eid, p_login, '0T000L0_', '0000000000000000');
  INSERT INTO re_data (EID, R_login, R_data) VALUES (p_eid, p_login, '0000000000000000');
  COMMIT;
END//

-- Moving a shared-account cloud: after the shared-account client has checked an existing
-- account's password, it hands the key derived from it here. An account that has an identity
-- already keeps it (30013). Whoever may call this could already set any account's password hash.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' PROCEDURE claim_identity(
  IN p_login VARCHAR(255), IN p_ed25519_key VARCHAR(255))
  MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
  IF p_login IS NULL OR NOT EXISTS (SELECT 1 FROM re_customers WHERE R_login = p_login AND BINARY R_login = p_login) THEN
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30014, MESSAGE_TEXT = 'no such account';
  END IF;
  IF identity_name_taken(p_login) THEN
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30013, MESSAGE_TEXT = 'the account has an identity';
  END IF;
  CALL create_account_identity(p_login, p_ed25519_key);
END//

DELIMITER ;

-- A definer's routine runs only when the definer may execute it too.
GRANT EXECUTE ON PROCEDURE create_account_identity TO 'vantorel_definer'@'localhost';
GRANT EXECUTE ON PROCEDURE drop_account_identity TO 'vantorel_definer'@'localhost';
GRANT EXECUTE ON FUNCTION identity_name_taken TO 'vantorel_definer'@'localhost';
GRANT EXECUTE ON PROCEDURE register_account TO 'vantorel_definer'@'localhost';
GRANT EXECUTE ON PROCEDURE claim_identity TO 'vantorel_definer'@'localhost';

-- The registrar may register, nothing else.
GRANT EXECUTE ON PROCEDURE register_account TO 'vantorel_registrar'@'127.0.0.1';
-- While accounts move, the shared application account may claim identities. Revoke this, and the
-- shared account itself, once every account has one (README: "Moving to own accounts").
GRANT EXECUTE ON PROCEDURE claim_identity TO 'vantorel'@'127.0.0.1';
