-- Cloud database of the Vantorel companion and its units.
-- Logins compare case-insensitively through the column collation ("WHERE R_login = ?"),
-- and case-sensitively where a statement says "WHERE BINARY R_login = ?".
-- Re-running this file keeps existing rows.

CREATE TABLE IF NOT EXISTS re_customers (
  id            INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
  EID           VARCHAR(11)  NOT NULL,              -- signed 32-bit decimal text
  R_login       VARCHAR(64)  NOT NULL COLLATE utf8mb4_general_ci,
  R_pass        VARCHAR(255) NOT NULL,              -- Argon2id hash (crypto_pwhash_str); legacy rows may hold plain text
  R_email       VARCHAR(255) NOT NULL DEFAULT '',
  Central_model VARCHAR(64)  NOT NULL DEFAULT '',
  UNIQUE KEY uq_customers_login (R_login),
  KEY ix_customers_eid (EID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS re_parameters (
  id          INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
  EID         VARCHAR(11)   NOT NULL,
  R_login     VARCHAR(64)   NOT NULL COLLATE utf8mb4_general_ci,
  Dev_param   VARCHAR(1024) NOT NULL DEFAULT '0T000L0_',   -- reported by the unit
  Write_Param VARCHAR(1024) NULL DEFAULT NULL,             -- written by the app for the unit to take
  R_command   VARCHAR(16)   NOT NULL DEFAULT '0000000000000000',
  UNIQUE KEY uq_parameters_login (R_login)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS re_data (
  id      INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
  EID     VARCHAR(11)  NOT NULL,
  R_login VARCHAR(64)  NOT NULL COLLATE utf8mb4_general_ci,
  R_data  VARCHAR(255) NOT NULL DEFAULT '0000000000000000',  -- live-data record
  -- Report time. TIMESTAMP is kept in UTC by the server and shown in the session's time zone,
  -- which is what CONVERT_TZ(ttim, @@session.time_zone, '+00:00') expects.
  ttim    TIMESTAMP    NULL DEFAULT NULL,
  UNIQUE KEY uq_data_login (R_login)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS sx_version (
  ID            INT          NOT NULL PRIMARY KEY,
  last_ver      INT          NOT NULL DEFAULT 0,
  ver_name      VARCHAR(64)  NOT NULL DEFAULT '',
  file_name     VARCHAR(255) NOT NULL DEFAULT '',
  new_functions TEXT         NULL,
  Firm_ver4     VARCHAR(16)  NOT NULL DEFAULT '',
  Firm_File4    VARCHAR(255) NOT NULL DEFAULT '',
  Firm_ver5     VARCHAR(16)  NOT NULL DEFAULT '',
  Firm_File5    VARCHAR(255) NOT NULL DEFAULT '',
  Firm_ver6     VARCHAR(16)  NOT NULL DEFAULT '',
  Firm_File6    VARCHAR(255) NOT NULL DEFAULT '',
  ESP_ver       VARCHAR(16)  NOT NULL DEFAULT '',
  ESP_FileName  VARCHAR(255) NOT NULL DEFAULT '',
  ESP_details   TEXT         NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
