-- The blank database: every new database file starts as a copy of it. The build turns this
-- script into RallyHallBlank3.sdb with the sqlite3 tool.
--
-- games keeps its original five columns; the start-up check adds "ignore" and "key4server",
-- so that the rows of an old file's dump load into a fresh copy unchanged. Game 1 is the
-- sample game that the check requires in every file, with at least 24 events.

BEGIN TRANSACTION;

CREATE TABLE games (
	tournament varchar(32),
	division varchar(32),
	room varchar(32),
	round varchar(32),
	tdrri integer
);
-- A game is looked up by its number once per load; not unique, since an old file may hold a
-- number twice.
CREATE INDEX gamestdrri on games (tdrri);
CREATE INDEX gamesnames on games (tournament, division, room, round);

CREATE TABLE quiz (
	tdrri integer,
	question integer,
	eventnum integer,
	name varchar(64),
	team integer,
	quizzer integer,
	event varchar(2),
	parm1 varchar(64),
	parm2 varchar(64),
	ts varchar(32),
	md5digest varchar(32)
);
-- A repeated event must update its row, not add a second one.
CREATE UNIQUE INDEX quizprim on quiz (tdrri,question,eventnum);

CREATE TABLE jobs (
	jobkey integer NOT NULL,
	jobdatetime timestamp,
	state varchar(1),
	ordered varchar(1),
	jobtype varchar(8),
	maxwait integer,
	parm0 varchar(8190),
	parm1 varchar(8190),
	parm2 varchar(8190),
	parm3 varchar(8190),
	parm4 varchar(8190)
);
CREATE UNIQUE INDEX jobprim on jobs (jobkey);

CREATE TABLE statitems (
	statname varchar(64) NOT NULL,
	tdrri integer
);
CREATE UNIQUE INDEX statitemsprim on statitems (statname,tdrri);

CREATE TABLE propitems (
	propsname varchar(256) NOT NULL,
	propsval varchar(256)
);
CREATE UNIQUE INDEX propsprim on propitems (propsname);

CREATE TABLE schedule (
	roundtime timestamp NOT NULL,
	tournament varchar(32),
	division varchar(32),
	room varchar(32),
	round varchar(32),
	team1 varchar(32),
	team2 varchar(32),
	team3 varchar(32),
	quizmaster varchar(32),
	contentjudge varchar(32),
	scorekeeper varchar(32),
	stats varchar(1024)
);
CREATE UNIQUE INDEX scheduleprim on schedule (roundtime,room);

CREATE TABLE bldgroom (
	bldg varchar(32) NOT NULL,
	room varchar(32) NOT NULL
);
CREATE UNIQUE INDEX bldgroomprim on bldgroom (bldg,room);

CREATE TABLE teamind (
	team varchar(32) NOT NULL,
	individual varchar(32) not null,
	role varchar(32),
	address1 varchar(48),
	address2 varchar(48),
	city varchar(48),
	state varchar(48),
	country varchar(48),
	postalcode varchar(32)
);
CREATE UNIQUE INDEX teamindprim on teamind (team,individual);

INSERT INTO games VALUES ('Sample Tournament', 'Sample Division', 'Sample Room', '1', 1);

-- Question 0 sets the quiz up: rules method, options, team and quizzer names.
INSERT INTO quiz VALUES (1, 0, 0, 'Tournament', 0, 0, 'RM', '', '', '2008-03-01-09.00.00.000000', '');
INSERT INTO quiz VALUES (1, 0, 1, 'NZ', 0, 0, 'QT', '', '', '2008-03-01-09.00.01.000000', '');
INSERT INTO quiz VALUES (1, 0, 2, 'QuizOut', 0, 4, 'OP', '', '', '2008-03-01-09.00.02.000000', '');
INSERT INTO quiz VALUES (1, 0, 3, 'ErrorOut', 0, 3, 'OP', '', '', '2008-03-01-09.00.03.000000', '');
INSERT INTO quiz VALUES (1, 0, 4, 'FoulOut', 0, 3, 'OP', '', '', '2008-03-01-09.00.04.000000', '');
INSERT INTO quiz VALUES (1, 0, 5, 'QuizzerDeduct', 0, 1, 'OP', '', '', '2008-03-01-09.00.05.000000', '');
INSERT INTO quiz VALUES (1, 0, 6, 'TeamDeduct', 0, 1, 'OP', '', '', '2008-03-01-09.00.06.000000', '');
INSERT INTO quiz VALUES (1, 0, 7, 'Eagles', 0, 0, 'TN', '', '', '2008-03-01-09.00.07.000000', '');
INSERT INTO quiz VALUES (1, 0, 8, 'Lions', 1, 1, 'TN', '', '', '2008-03-01-09.00.08.000000', '');
INSERT INTO quiz VALUES (1, 0, 9, 'Bears', 2, 2, 'TN', '', '', '2008-03-01-09.00.09.000000', '');
INSERT INTO quiz VALUES (1, 0, 10, 'Anna', 0, 0, 'QN', '', '', '2008-03-01-09.00.10.000000', '');
INSERT INTO quiz VALUES (1, 0, 11, 'Ben', 0, 1, 'QN', '', '', '2008-03-01-09.00.11.000000', '');
INSERT INTO quiz VALUES (1, 0, 12, 'Carla', 0, 2, 'QN', '', '', '2008-03-01-09.00.12.000000', '');
INSERT INTO quiz VALUES (1, 0, 13, 'David', 0, 3, 'QN', '', '', '2008-03-01-09.00.13.000000', '');
INSERT INTO quiz VALUES (1, 0, 14, 'Erin', 0, 4, 'QN', '', '', '2008-03-01-09.00.14.000000', '');
INSERT INTO quiz VALUES (1, 0, 15, 'Frank', 1, 0, 'QN', '', '', '2008-03-01-09.00.15.000000', '');
INSERT INTO quiz VALUES (1, 0, 16, 'Grace', 1, 1, 'QN', '', '', '2008-03-01-09.00.16.000000', '');
INSERT INTO quiz VALUES (1, 0, 17, 'Henry', 1, 2, 'QN', '', '', '2008-03-01-09.00.17.000000', '');
INSERT INTO quiz VALUES (1, 0, 18, 'Iris', 1, 3, 'QN', '', '', '2008-03-01-09.00.18.000000', '');
INSERT INTO quiz VALUES (1, 0, 19, 'Jack', 1, 4, 'QN', '', '', '2008-03-01-09.00.19.000000', '');
INSERT INTO quiz VALUES (1, 0, 20, 'Kate', 2, 0, 'QN', '', '', '2008-03-01-09.00.20.000000', '');
INSERT INTO quiz VALUES (1, 0, 21, 'Liam', 2, 1, 'QN', '', '', '2008-03-01-09.00.21.000000', '');
INSERT INTO quiz VALUES (1, 0, 22, 'Mia', 2, 2, 'QN', '', '', '2008-03-01-09.00.22.000000', '');
INSERT INTO quiz VALUES (1, 0, 23, 'Noah', 2, 3, 'QN', '', '', '2008-03-01-09.00.23.000000', '');
INSERT INTO quiz VALUES (1, 0, 24, 'Olivia', 2, 4, 'QN', '', '', '2008-03-01-09.00.24.000000', '');
-- A few questions of play.
INSERT INTO quiz VALUES (1, 1, 0, 'Anna', 0, 0, 'TC', '', '', '2008-03-01-09.01.00.000000', '');
INSERT INTO quiz VALUES (1, 2, 0, 'Frank', 1, 0, 'TE', '', '', '2008-03-01-09.02.00.000000', '');
INSERT INTO quiz VALUES (1, 2, 1, 'Kate', 2, 0, 'BC', '', '', '2008-03-01-09.02.01.000000', '');
INSERT INTO quiz VALUES (1, 3, 0, 'No Jump', 0, 0, 'NJ', '', '', '2008-03-01-09.03.00.000000', '');
INSERT INTO quiz VALUES (1, 4, 0, 'Liam', 2, 1, 'TC', '', '', '2008-03-01-09.04.00.000000', '');
INSERT INTO quiz VALUES (1, 5, 0, 'Ben', 0, 1, 'TC', '', '', '2008-03-01-09.05.00.000000', '');

COMMIT;
