-- Accounts that act only for themselves. Run in the database of the cloud's tables, after
-- schema.sql and grants.sql (scripts/cloud.sh setup does); running it again changes no row.
--
-- Every account is a database identity of its own: its user name is the login, its password is
-- checked by the server's ed25519 plugin, so neither the password nor anything derived from it is
-- readable by a client. An identity holds one role, this database's "<database>_account", that
-- reaches the account's rows only through the my_* views below; the views pick the rows of the
-- connected user. The role belongs to this database alone: a second cloud on the same server has
-- a role, views and identities' rights of its own.
-- Accounts are created by one procedure (register_account) that the registrar account may call
-- and nothing else; existing accounts of a shared-account cloud move with claim_identity, and
-- every claim is recorded.

SET NAMES utf8mb4;
INSTALL PLUGIN IF NOT EXISTS ed25519 SONAME 'auth_ed25519';

-- Stored programs keep the mode they were created in. Without NO_BACKSLASH_ESCAPES, the text that
-- QUOTE() makes is read back as exactly the value it quoted.
SET SESSION sql_mode = 'STRICT_ALL_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

-- The owner of the views and procedures. Nobody logs in as it (locked); what it may do is done
-- only through the statements written below.
CREATE USER IF NOT EXISTS 'vantorel_definer'@'localhost' ACCOUNT LOCK;
ALTER USER 'vantorel_definer'@'localhost' ACCOUNT LOCK;
-- Creating an identity: CREATE USER, handing on the role, and making it the identity's default
-- role (the server keeps default roles in the mysql database, hence UPDATE there). RELOAD lifts
-- the block of logins after too many wrong passwords (unblock_logins).
GRANT CREATE USER, RELOAD ON *.* TO 'vantorel_definer'@'localhost';
GRANT UPDATE ON mysql.* TO 'vantorel_definer'@'localhost';
GRANT SELECT ON mysql.global_priv TO 'vantorel_definer'@'localhost';
GRANT SELECT ON mysql.roles_mapping TO 'vantorel_definer'@'localhost';
GRANT SELECT, INSERT, DELETE ON re_customers TO 'vantorel_definer'@'localhost';
GRANT SELECT, INSERT, DELETE, UPDATE (Write_Param, R_command) ON re_parameters TO 'vantorel_definer'@'localhost';
GRANT SELECT, INSERT, DELETE ON re_data TO 'vantorel_definer'@'localhost';

-- The registrar: its credentials are the ones an installed client holds. Created locked; the
-- operator gives it a password and unlocks it (scripts/cloud.sh setup does, with its limits).
CREATE USER IF NOT EXISTS 'vantorel_registrar'@'127.0.0.1' ACCOUNT LOCK;

-- A registration checks e-mail addresses: an index keeps that from reading every account.
CREATE INDEX IF NOT EXISTS ix_customers_email ON re_customers (R_email);

-- The operator's numbers (cloud_setting); changed with UPDATE, applied to existing identities by
-- CALL apply_account_limits().
--   account_connections          connections one identity may hold at once
--   account_statement_seconds    the longest statement of an identity
--   registrations_per_host_hour  accounts one client address may register in an hour
CREATE TABLE IF NOT EXISTS cloud_setting (
  name  VARCHAR(64) NOT NULL PRIMARY KEY,
  value INT         NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
INSERT IGNORE INTO cloud_setting (name, value) VALUES
  ('account_connections', 5), ('account_statement_seconds', 10), ('registrations_per_host_hour', 10);

-- One unit, one account; one e-mail address, one account. The registration's unique keys, so that
-- registrations at the same moment (on one server or on the nodes of a cluster) cannot make twins.
-- Filled from the accounts that exist when this file runs (the first of any twins already there
-- wins; scripts/cloud.sh duplicates lists them, no stored row changes) and by every registration.
CREATE TABLE IF NOT EXISTS registered_unit (
  eid           INT          NOT NULL PRIMARY KEY,
  R_login       VARCHAR(64)  NOT NULL COLLATE utf8mb4_general_ci,
  registered_at TIMESTAMP    NOT NULL DEFAULT CURRENT_TIMESTAMP,
  client_host   VARCHAR(255) NULL,   -- where the registration came from; NULL: registered before this table
  KEY ix_registered_host (client_host, registered_at)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
CREATE TABLE IF NOT EXISTS registered_email (
  R_email VARCHAR(255) NOT NULL PRIMARY KEY COLLATE utf8mb4_general_ci,
  R_login VARCHAR(64)  NOT NULL COLLATE utf8mb4_general_ci
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Every attempt to give an account of a shared-account cloud its identity: when, and which
-- connection's user asked. outcome: claimed, had identity (30013), refused (a check said no), and
-- contested (the owner's program found an identity that does not take the owner's password).
CREATE TABLE IF NOT EXISTS identity_claim (
  id            INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
  R_login       VARCHAR(64)  NOT NULL,
  claimed_at    TIMESTAMP    NOT NULL DEFAULT CURRENT_TIMESTAMP,
  claimed_by    VARCHAR(255) NOT NULL,
  connection_id BIGINT UNSIGNED NOT NULL,
  outcome       VARCHAR(16)  NOT NULL,
  KEY ix_claim_login (R_login)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- The accounts every client or unit shares (the registrar, the units', the shared application
-- account): too many wrong passwords must not keep them blocked, or one stranger's guesses would
-- lock every home out (unblock_service_accounts).
CREATE TABLE IF NOT EXISTS cloud_service_account (
  User VARCHAR(128) NOT NULL,
  Host VARCHAR(255) NOT NULL,
  PRIMARY KEY (User, Host)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin;

GRANT SELECT ON cloud_setting TO 'vantorel_definer'@'localhost';
GRANT SELECT, INSERT ON registered_unit TO 'vantorel_definer'@'localhost';
GRANT SELECT, INSERT ON registered_email TO 'vantorel_definer'@'localhost';
GRANT INSERT ON identity_claim TO 'vantorel_definer'@'localhost';
GRANT SELECT ON cloud_service_account TO 'vantorel_definer'@'localhost';

DELIMITER //

-- The connected account's login: the user name of SESSION_USER() (inside a DEFINER view,
-- CURRENT_USER() would be the definer), cut at the last '@', since a login may hold one itself.
-- Constant within a statement, so a view's lookup by it uses the login index.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' FUNCTION connected_login()
  RETURNS VARCHAR(128) CHARSET utf8mb4 DETERMINISTIC NO SQL SQL SECURITY DEFINER
  RETURN LEFT(SESSION_USER(), CHAR_LENGTH(SESSION_USER()) - LOCATE('@', REVERSE(SESSION_USER())))//

DELIMITER ;

GRANT EXECUTE ON FUNCTION connected_login TO 'vantorel_definer'@'localhost';

DELIMITER //

-- Whether an account of exactly this login exists: "=" finds the row through the login index,
-- BINARY makes it exact, so a login that differs in letter case, or only by trailing spaces, is
-- another account.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' FUNCTION account_exists(p_login VARCHAR(255))
  RETURNS BOOLEAN READS SQL DATA SQL SECURITY DEFINER
  RETURN EXISTS (SELECT 1 FROM re_customers WHERE R_login = p_login AND BINARY R_login = p_login)//

DELIMITER ;

GRANT EXECUTE ON FUNCTION account_exists TO 'vantorel_definer'@'localhost';

-- An account's rows, found through the login index. The login keys are unique without regard to
-- letter case, so the row "=" finds is the connected account's own once an account of exactly
-- the connected login exists; any other connection sees nothing.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' SQL SECURITY DEFINER VIEW my_data AS
  SELECT EID, R_login, R_data, ttim FROM re_data
  WHERE R_login = connected_login() AND account_exists(connected_login());

CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' SQL SECURITY DEFINER VIEW my_parameters AS
  SELECT EID, R_login, Dev_param, Write_Param, R_command FROM re_parameters
  WHERE R_login = connected_login() AND account_exists(connected_login())
  WITH CHECK OPTION;

-- Without the password hash.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' SQL SECURITY DEFINER VIEW my_customer AS
  SELECT EID, R_login, R_email, Central_model FROM re_customers
  WHERE R_login = connected_login() AND account_exists(connected_login());

DELIMITER //

-- This database's role of accounts.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' FUNCTION account_role()
  RETURNS VARCHAR(128) CHARSET utf8mb4 DETERMINISTIC NO SQL SQL SECURITY DEFINER
  RETURN CONCAT(DATABASE(), '_account')//

CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' FUNCTION cloud_value(p_name VARCHAR(64))
  RETURNS INT READS SQL DATA SQL SECURITY DEFINER
  RETURN (SELECT value FROM cloud_setting WHERE name = p_name)//

-- Why a login cannot be an account's: 30001 (not 8-64 characters), 30002 (a character that is not
-- allowed), 0 when it can. The registration window applies the same rules before it asks.
-- Not allowed: space, tab and every other control, format (zero-width, bidi), separator (NBSP and
-- the other spaces, line breaks), private-use, surrogate or unassigned character; the blank
-- letters that show as nothing; the Polish letters; and any character the server's user table
-- cannot keep as it is (it holds three bytes a character), since the identity made would be
-- another name than the login.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' FUNCTION login_problem(p_login VARCHAR(255) CHARSET utf8mb4)
  RETURNS INT DETERMINISTIC NO SQL SQL SECURITY DEFINER
BEGIN
  IF p_login IS NULL OR CHAR_LENGTH(p_login) < 8 OR CHAR_LENGTH(p_login) > 64 THEN
    RETURN 30001;
  END IF;
  IF p_login REGEXP '[\\p{C}\\p{Z}\\x{034F}\\x{115F}\\x{1160}\\x{17B4}\\x{17B5}\\x{180B}-\\x{180F}\\x{2800}\\x{3164}\\x{FE00}-\\x{FE0F}\\x{FFA0}ąćęłńóśźżĄĆĘŁŃÓŚŹŻ]'
     OR BINARY CONVERT(CONVERT(p_login USING utf8mb3) USING utf8mb4) <> BINARY p_login THEN
    RETURN 30002;
  END IF;
  RETURN 0;
END//

-- Why an e-mail address cannot be registered: 30003 (not 6-255 characters), 30016 (a space,
-- control or invisible character), 0 when it can.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' FUNCTION email_problem(p_email VARCHAR(1024) CHARSET utf8mb4)
  RETURNS INT DETERMINISTIC NO SQL SQL SECURITY DEFINER
BEGIN
  IF p_email IS NULL OR CHAR_LENGTH(p_email) < 6 OR CHAR_LENGTH(p_email) > 255 THEN
    RETURN 30003;
  END IF;
  IF p_email REGEXP '[\\p{C}\\p{Z}]' THEN
    RETURN 30016;
  END IF;
  RETURN 0;
END//

-- The unit number a text spells: a signed 32-bit decimal, at most ten digits after an optional
-- minus and nothing else (not even a line break at the end); NULL when it spells none. '0222'
-- and '222' are the same unit, '-0' is 0.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' FUNCTION unit_number(p_eid VARCHAR(255) CHARSET utf8mb4)
  RETURNS BIGINT DETERMINISTIC NO SQL SQL SECURITY DEFINER
BEGIN
  IF p_eid IS NULL OR NOT p_eid REGEXP '^-?[0-9]{1,10}\\z' THEN
    RETURN NULL;
  END IF;
  IF CAST(p_eid AS SIGNED) < -2147483648 OR CAST(p_eid AS SIGNED) > 2147483647 THEN
    RETURN NULL;
  END IF;
  RETURN CAST(p_eid AS SIGNED);
END//

-- True when any user or role of the server has this name, in any letter case.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' FUNCTION identity_name_taken(p_login VARCHAR(255) CHARSET utf8mb4)
  RETURNS BOOLEAN READS SQL DATA SQL SECURITY DEFINER
  RETURN EXISTS (SELECT 1 FROM mysql.global_priv
                 WHERE CONVERT(User USING utf8mb4) COLLATE utf8mb4_general_ci = p_login COLLATE utf8mb4_general_ci)//

-- True when the identity `login`@'%' exists under exactly this name.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' FUNCTION identity_exists(p_login VARCHAR(255) CHARSET utf8mb4)
  RETURNS BOOLEAN READS SQL DATA SQL SECURITY DEFINER
  RETURN EXISTS (SELECT 1 FROM mysql.global_priv
                 WHERE Host = '%' AND CONVERT(User USING utf8mb4) COLLATE utf8mb4_bin = p_login COLLATE utf8mb4_bin)//

-- Runs one statement built from quoted values, with the rights of the routine that calls it.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' PROCEDURE run_identity_statement(IN p_sql TEXT)
  MODIFIES SQL DATA SQL SECURITY INVOKER
BEGIN
  SET @vantorel_identity_sql = p_sql;
  PREPARE identity_statement FROM @vantorel_identity_sql;
  EXECUTE identity_statement;
  DEALLOCATE PREPARE identity_statement;
  SET @vantorel_identity_sql = NULL;
END//

CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' PROCEDURE drop_account_identity(IN p_login VARCHAR(255))
  MODIFIES SQL DATA SQL SECURITY DEFINER
  CALL run_identity_statement(CONCAT('DROP USER IF EXISTS ', QUOTE(p_login), '@''%'''))//

-- Creates the identity `login`@'%' with the ed25519 key `ed25519_key` (the base64 public key the
-- plugin stores, derived from the password on the client, so no password reaches the server),
-- this database's role as its default and the operator's limits. Every value spliced into the
-- statements goes through QUOTE(). The identity made must be exactly the login; if the server
-- kept another name, nothing stays.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' PROCEDURE create_account_identity(
  IN p_login VARCHAR(255), IN p_ed25519_key VARCHAR(255))
  MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
  DECLARE v_problem INT DEFAULT login_problem(p_login);
  DECLARE v_made BOOLEAN DEFAULT FALSE;
  -- A statement after CREATE USER failed: the identity goes again.
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    IF v_made THEN
      CALL drop_account_identity(p_login);
    END IF;
    RESIGNAL;
  END;
  IF v_problem <> 0 THEN
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = v_problem, MESSAGE_TEXT = 'the login cannot be an identity';
  END IF;
  IF p_ed25519_key IS NULL OR BINARY p_ed25519_key NOT REGEXP '^[A-Za-z0-9+/]{43}\\z' THEN
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30006, MESSAGE_TEXT = 'the key is not an ed25519 key';
  END IF;
  CALL run_identity_statement(CONCAT('CREATE USER ', QUOTE(p_login), '@''%'' IDENTIFIED VIA ed25519 USING ', QUOTE(p_ed25519_key),
                                     ' WITH MAX_USER_CONNECTIONS ', cloud_value('account_connections'),
                                     ' MAX_STATEMENT_TIME ', cloud_value('account_statement_seconds')));
  SET v_made = TRUE;
  IF NOT identity_exists(p_login) THEN
    CALL drop_account_identity(p_login);
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30002, MESSAGE_TEXT = 'the server did not keep the login as it is';
  END IF;
  CALL run_identity_statement(CONCAT('GRANT ', QUOTE(account_role()), ' TO ', QUOTE(p_login), '@''%'''));
  CALL run_identity_statement(CONCAT('SET DEFAULT ROLE ', QUOTE(account_role()), ' FOR ', QUOTE(p_login), '@''%'''));
END//

-- Registration. Repeats every check of the client that protects other accounts or the server,
-- then creates the identity first and the rows in one transaction; when the rows fail, the
-- identity is dropped again, so no half-made account remains. Refusals are errors 30001-30016.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' PROCEDURE register_account(
  IN p_login VARCHAR(255), IN p_ed25519_key VARCHAR(255), IN p_email VARCHAR(1024), IN p_model VARCHAR(255), IN p_eid VARCHAR(255))
  MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
  DECLARE identity_made BOOLEAN DEFAULT FALSE;
  DECLARE v_step VARCHAR(8) DEFAULT 'checks';
  DECLARE v_problem INT;
  DECLARE v_unit BIGINT DEFAULT unit_number(p_eid);
  DECLARE v_eid VARCHAR(11);
  DECLARE v_host VARCHAR(255) DEFAULT SUBSTRING_INDEX(SESSION_USER(), '@', -1);
  DECLARE v_errno INT;
  DECLARE last_login VARCHAR(64);
  DECLARE last_eid VARCHAR(11);
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    GET DIAGNOSTICS CONDITION 1 v_errno = MYSQL_ERRNO;
    ROLLBACK;
    IF identity_made THEN
      CALL drop_account_identity(p_login);
    END IF;
    -- A twin registered at the same moment: the unique key it met says which.
    IF v_errno = 1062 AND v_step = 'unit' THEN
      SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30011, MESSAGE_TEXT = 'the unit is registered';
    ELSEIF v_errno = 1062 AND v_step = 'email' THEN
      SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30012, MESSAGE_TEXT = 'the e-mail address is taken';
    ELSEIF (v_errno = 1062 AND v_step = 'customer') OR (v_errno = 1396 AND v_step = 'identity') THEN
      SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30010, MESSAGE_TEXT = 'the login is taken';
    END IF;
    RESIGNAL;
  END;

  SET v_problem = login_problem(p_login);
  IF v_problem = 30001 THEN
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30001, MESSAGE_TEXT = 'the login must have 8 to 64 characters';
  ELSEIF v_problem <> 0 THEN
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30002, MESSAGE_TEXT = 'the login holds a character that is not allowed';
  END IF;
  SET v_problem = email_problem(p_email);
  IF v_problem = 30003 THEN
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30003, MESSAGE_TEXT = 'the e-mail address must have 6 to 255 characters';
  ELSEIF v_problem <> 0 THEN
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30016, MESSAGE_TEXT = 'the e-mail address holds a space or a control character';
  END IF;
  IF p_model IS NULL OR CHAR_LENGTH(p_model) < 1 OR CHAR_LENGTH(p_model) > 64 THEN
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30004, MESSAGE_TEXT = 'the unit model must have 1 to 64 characters';
  END IF;
  IF v_unit IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30005, MESSAGE_TEXT = 'the unit identifier is not a 32-bit number';
  END IF;
  SET v_eid = CAST(v_unit AS CHAR);
  IF (SELECT COUNT(*) FROM registered_unit WHERE client_host = v_host AND registered_at > NOW() - INTERVAL 1 HOUR)
     >= cloud_value('registrations_per_host_hour') THEN
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30015, MESSAGE_TEXT = 'too many registrations from this address; try again later';
  END IF;

  -- As the client decides: the last account (in the order they were made) with this login or this
  -- unit says which is taken.
  SELECT R_login, EID INTO last_login, last_eid FROM re_customers
    WHERE R_login = p_login OR EID = v_eid ORDER BY id DESC LIMIT 1;
  IF last_login IS NOT NULL THEN
    IF last_login = p_login AND last_eid <> v_eid THEN
      SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30010, MESSAGE_TEXT = 'the login is taken';
    END IF;
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30011, MESSAGE_TEXT = 'the unit is registered';
  END IF;
  -- A unit registered before in another spelling ('0222' for 222).
  IF EXISTS (SELECT 1 FROM registered_unit WHERE eid = v_unit) THEN
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30011, MESSAGE_TEXT = 'the unit is registered';
  END IF;
  -- A login that is the name of any other user of the server (an operator's, the unit's) is taken.
  IF identity_name_taken(p_login) THEN
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30010, MESSAGE_TEXT = 'the login is taken';
  END IF;
  IF EXISTS (SELECT 1 FROM re_customers WHERE R_email = p_email) OR EXISTS (SELECT 1 FROM registered_email WHERE R_email = p_email) THEN
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30012, MESSAGE_TEXT = 'the e-mail address is taken';
  END IF;

  -- CREATE USER ends any open transaction, so the identity comes first; a second registration of
  -- the same login fails here, before it has written anything.
  SET v_step = 'identity';
  CALL create_account_identity(p_login, p_ed25519_key);
  SET identity_made = TRUE;
  START TRANSACTION;
  -- The unique keys of the unit and the e-mail address: a registration of the same unit or
  -- address at the same moment waits here for this one and then fails, or this one does.
  SET v_step = 'unit';
  INSERT INTO registered_unit (eid, R_login, client_host) VALUES (v_unit, p_login, v_host);
  SET v_step = 'email';
  INSERT INTO registered_email (R_email, R_login) VALUES (p_email, p_login);
  SET v_step = 'customer';
  -- The password stays with the server's identity: the hash column holds no password.
  INSERT INTO re_customers (EID, R_login, R_pass, R_email, Central_model) VALUES (v_eid, p_login, '', p_email, p_model);
  SET v_step = 'rows';
  INSERT INTO re_parameters (EID, R_login, Dev_param, R_command) VALUES (v_eid, p_login, '0T000L0_', '0000000000000000');
  INSERT INTO re_data (EID, R_login, R_data) VALUES (v_eid, p_login, '0000000000000000');
  COMMIT;
END//

CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' PROCEDURE record_claim(IN p_login VARCHAR(255), IN p_outcome VARCHAR(16))
  MODIFIES SQL DATA SQL SECURITY DEFINER
  INSERT INTO identity_claim (R_login, claimed_by, connection_id, outcome)
    VALUES (LEFT(COALESCE(p_login, ''), 64), SESSION_USER(), CONNECTION_ID(), p_outcome)//

-- Moving a shared-account cloud: after the shared-account client has checked an existing
-- account's password, it hands the key derived from it here. The login must be one that
-- registration would take; an account that has an identity already keeps it (30013). Whoever may
-- call this could already set any account's password hash, so the first claim wins: each is
-- recorded, and the owner's program reports an identity that refuses the owner's password.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' PROCEDURE claim_identity(
  IN p_login VARCHAR(255), IN p_ed25519_key VARCHAR(255))
  MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
  DECLARE v_problem INT DEFAULT login_problem(p_login);
  IF v_problem <> 0 THEN
    CALL record_claim(p_login, 'refused');
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = v_problem, MESSAGE_TEXT = 'the login cannot be an identity';
  END IF;
  IF NOT account_exists(p_login) THEN
    CALL record_claim(p_login, 'refused');
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30014, MESSAGE_TEXT = 'no such account';
  END IF;
  IF identity_name_taken(p_login) THEN
    CALL record_claim(p_login, 'had identity');
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30013, MESSAGE_TEXT = 'the account has an identity';
  END IF;
  CALL create_account_identity(p_login, p_ed25519_key);
  CALL record_claim(p_login, 'claimed');
END//

-- The owner's program met an identity of this account that refuses the password the account's
-- row accepts: someone else claimed it. Recorded for the operator.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' PROCEDURE report_contested_identity(IN p_login VARCHAR(255))
  MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
  IF p_login IS NULL OR NOT account_exists(p_login) THEN
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 30014, MESSAGE_TEXT = 'no such account';
  END IF;
  CALL record_claim(p_login, 'contested');
END//

-- Gives every identity of this database the operator's current limits.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' PROCEDURE apply_account_limits()
  MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
  DECLARE done BOOLEAN DEFAULT FALSE;
  DECLARE v_user VARCHAR(128);
  DECLARE members CURSOR FOR
    SELECT User FROM mysql.roles_mapping WHERE Role = account_role() AND Host = '%';
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET done = TRUE;
  OPEN members;
  each_member: LOOP
    FETCH members INTO v_user;
    IF done THEN
      LEAVE each_member;
    END IF;
    CALL run_identity_statement(CONCAT('ALTER USER ', QUOTE(v_user), '@''%'' WITH MAX_USER_CONNECTIONS ',
                                       cloud_value('account_connections'), ' MAX_STATEMENT_TIME ',
                                       cloud_value('account_statement_seconds')));
  END LOOP;
  CLOSE members;
END//

-- The server blocks a login after max_password_errors wrong passwords in a row; this lifts every
-- block (the event unblock_logins runs it each minute, so a login takes at most that many wrong
-- tries a minute and its owner waits at most a minute).
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' PROCEDURE unblock_logins()
  MODIFIES SQL DATA SQL SECURITY DEFINER
  FLUSH PRIVILEGES//

-- The accounts that every client or unit holds are never left blocked (the event
-- unblock_service_accounts runs this each second): ALTER USER without a change resets the count.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' PROCEDURE unblock_service_accounts()
  MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
  DECLARE done BOOLEAN DEFAULT FALSE;
  DECLARE v_user VARCHAR(128);
  DECLARE v_host VARCHAR(255);
  DECLARE services CURSOR FOR SELECT User, Host FROM cloud_service_account;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET done = TRUE;
  OPEN services;
  each_service: LOOP
    FETCH services INTO v_user, v_host;
    IF done THEN
      LEAVE each_service;
    END IF;
    CALL run_identity_statement(CONCAT('ALTER USER IF EXISTS ', QUOTE(v_user), '@', QUOTE(v_host)));
  END LOOP;
  CLOSE services;
END//

-- An identity made with the server-wide role of earlier versions ("vantorel_account") takes this
-- database's role instead.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost' PROCEDURE adopt_identity(IN p_user VARCHAR(128))
  MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
  CALL run_identity_statement(CONCAT('GRANT ', QUOTE(account_role()), ' TO ', QUOTE(p_user), '@''%'''));
  CALL run_identity_statement(CONCAT('SET DEFAULT ROLE ', QUOTE(account_role()), ' FOR ', QUOTE(p_user), '@''%'''));
  BEGIN
    DECLARE CONTINUE HANDLER FOR 1962 BEGIN END; -- it no longer held it
    CALL run_identity_statement(CONCAT('REVOKE ''vantorel_account'' FROM ', QUOTE(p_user), '@''%'''));
  END;
END//

-- Run by the operator (or cloud.sh) who applies this file: this database's role of accounts, what
-- it may do, and the identities made before it existed (with the server-wide role of earlier
-- versions, "vantorel_account") moved onto it.
CREATE OR REPLACE PROCEDURE prepare_account_role()
  MODIFIES SQL DATA SQL SECURITY INVOKER
BEGIN
  DECLARE done BOOLEAN DEFAULT FALSE;
  DECLARE v_user VARCHAR(128);
  DECLARE v_role TEXT DEFAULT QUOTE(account_role());
  DECLARE earlier CURSOR FOR
    SELECT m.User FROM mysql.roles_mapping m
    WHERE m.Role = 'vantorel_account' AND m.Host = '%'
      AND account_exists(CONVERT(m.User USING utf8mb4));
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET done = TRUE;
  IF NOT EXISTS (SELECT 1 FROM mysql.global_priv WHERE User = account_role() AND Host = '') THEN
    CALL run_identity_statement(CONCAT('CREATE ROLE ', v_role));
  END IF;
  IF NOT EXISTS (SELECT 1 FROM mysql.roles_mapping WHERE User = 'vantorel_definer' AND Host = 'localhost'
                 AND Role = account_role() AND Admin_option = 'Y') THEN
    CALL run_identity_statement(CONCAT('GRANT ', v_role, ' TO ''vantorel_definer''@''localhost'' WITH ADMIN OPTION'));
  END IF;
  CALL run_identity_statement(CONCAT('GRANT SELECT ON my_data TO ', v_role));
  CALL run_identity_statement(CONCAT('GRANT SELECT, UPDATE (Write_Param, R_command) ON my_parameters TO ', v_role));
  CALL run_identity_statement(CONCAT('GRANT SELECT ON my_customer TO ', v_role));
  CALL run_identity_statement(CONCAT('GRANT SELECT ON sx_version TO ', v_role));
  IF EXISTS (SELECT 1 FROM mysql.global_priv WHERE User = 'vantorel_account' AND Host = '') THEN
    OPEN earlier;
    each_identity: LOOP
      FETCH earlier INTO v_user;
      IF done THEN
        LEAVE each_identity;
      END IF;
      CALL adopt_identity(v_user);
    END LOOP;
    CLOSE earlier;
    -- The earlier role no longer reaches this database's views (other clouds may still use it).
    BEGIN
      DECLARE CONTINUE HANDLER FOR 1147 BEGIN END; -- it had no grant there
      REVOKE ALL PRIVILEGES ON my_data FROM 'vantorel_account';
      REVOKE ALL PRIVILEGES ON my_parameters FROM 'vantorel_account';
      REVOKE ALL PRIVILEGES ON my_customer FROM 'vantorel_account';
      REVOKE ALL PRIVILEGES ON sx_version FROM 'vantorel_account';
    END;
  END IF;
END//

DELIMITER ;

-- A definer's routine runs only when the definer may execute it too.
GRANT EXECUTE ON FUNCTION account_role TO 'vantorel_definer'@'localhost';
GRANT EXECUTE ON FUNCTION cloud_value TO 'vantorel_definer'@'localhost';
GRANT EXECUTE ON FUNCTION login_problem TO 'vantorel_definer'@'localhost';
GRANT EXECUTE ON FUNCTION email_problem TO 'vantorel_definer'@'localhost';
GRANT EXECUTE ON FUNCTION unit_number TO 'vantorel_definer'@'localhost';
GRANT EXECUTE ON FUNCTION identity_name_taken TO 'vantorel_definer'@'localhost';
GRANT EXECUTE ON FUNCTION identity_exists TO 'vantorel_definer'@'localhost';
GRANT EXECUTE ON PROCEDURE run_identity_statement TO 'vantorel_definer'@'localhost';
GRANT EXECUTE ON PROCEDURE create_account_identity TO 'vantorel_definer'@'localhost';
GRANT EXECUTE ON PROCEDURE drop_account_identity TO 'vantorel_definer'@'localhost';
GRANT EXECUTE ON PROCEDURE register_account TO 'vantorel_definer'@'localhost';
GRANT EXECUTE ON PROCEDURE record_claim TO 'vantorel_definer'@'localhost';
GRANT EXECUTE ON PROCEDURE claim_identity TO 'vantorel_definer'@'localhost';
GRANT EXECUTE ON PROCEDURE report_contested_identity TO 'vantorel_definer'@'localhost';
GRANT EXECUTE ON PROCEDURE adopt_identity TO 'vantorel_definer'@'localhost';
GRANT EXECUTE ON PROCEDURE apply_account_limits TO 'vantorel_definer'@'localhost';
GRANT EXECUTE ON PROCEDURE unblock_logins TO 'vantorel_definer'@'localhost';
GRANT EXECUTE ON PROCEDURE unblock_service_accounts TO 'vantorel_definer'@'localhost';

CALL prepare_account_role();
CALL apply_account_limits();

-- The units and e-mail addresses of the accounts that exist, as registration's unique keys (the
-- first account of any twins; no stored row changes).
INSERT IGNORE INTO registered_unit (eid, R_login, registered_at, client_host)
  SELECT unit_number(EID), R_login, '2000-01-01 00:00:00', NULL FROM re_customers WHERE unit_number(EID) IS NOT NULL ORDER BY id;
INSERT IGNORE INTO registered_email (R_email, R_login)
  SELECT R_email, R_login FROM re_customers WHERE R_email <> '' ORDER BY id;

-- The registrar may register, nothing else.
GRANT EXECUTE ON PROCEDURE register_account TO 'vantorel_registrar'@'127.0.0.1';
-- While accounts move, the shared application account may claim identities and report one taken
-- by someone else. Revoke this, and the shared account itself, once every account has one
-- (scripts/cloud.sh cutover).
GRANT EXECUTE ON PROCEDURE claim_identity TO 'vantorel'@'127.0.0.1';
GRANT EXECUTE ON PROCEDURE report_contested_identity TO 'vantorel'@'127.0.0.1';
