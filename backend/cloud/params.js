'use strict';
// The parameters of the cloud functions, checked for type before they reach a
// query, so that no value sent by a client can turn into a query operator;
// and the errors the functions answer with.

const { CHAPTERS, wordsInChapter } = require('./numbering');

const CATEGORY = 'Vocabulary';
const PAGE_SIZE = 10;
const MAX_SCORE = 140;
const MAX_TEXT = 500;
const MASTER = { useMasterKey: true };
const signedIn = { requireUser: true };

const failure = message => new Parse.Error(Parse.Error.SCRIPT_FAILED, message);
const invalid = message => new Parse.Error(Parse.Error.VALIDATION_ERROR, message);

function objectIdParam(params, name) {
  const value = params[name];
  if (typeof value !== 'string' || !/^[A-Za-z0-9]{1,64}$/.test(value)) throw invalid(`${name} must be an object id`);
  return value;
}

function optionalStringParam(params, name, max = MAX_TEXT) {
  const value = params[name];
  if (value === undefined || value === null) return undefined;
  if (typeof value !== 'string' || value.length > max) throw invalid(`${name} must be a text of at most ${max} characters`);
  return value;
}

function pageParam(params) {
  const value = params.numberOfRecords === undefined ? PAGE_SIZE : Number(params.numberOfRecords);
  if (!Number.isInteger(value) || value < 1 || value > 100000) throw invalid('numberOfRecords must be a positive whole number');
  return value;
}

function categoryParam(params) {
  const value = params.categoryName === undefined ? CATEGORY : params.categoryName;
  if (value !== CATEGORY) throw invalid(`categoryName must be "${CATEGORY}"`);
  return value;
}

// An absolute chapter, 1 to CHAPTERS.
function chapterParam(params) {
  const value = Number(params.chapterNo);
  if (typeof params.chapterNo === 'boolean' || !Number.isInteger(value) || value < 1 || value > CHAPTERS) {
    throw invalid(`chapterNo must be a chapter from 1 to ${CHAPTERS}`);
  }
  return value;
}

function wordPositionsParam(params, chapter) {
  const words = wordsInChapter(chapter);
  const data = params.data;
  const valid =
    Array.isArray(data) &&
    data.length === 10 &&
    data.every(n => Number.isInteger(n) && n >= 1 && n <= words) &&
    new Set(data).size === 10;
  if (!valid) throw invalid(`data must be ten different word positions from 1 to ${words}`);
  return data;
}

// A whole-number total of 0 to 140, sent as a number or, for a forfeit, as
// the text "0". It is stored as a number.
function scoreParam(params) {
  const raw = params.matchScore;
  const value = typeof raw === 'string' && /^\d{1,3}$/.test(raw) ? Number(raw) : raw;
  if (!Number.isInteger(value) || value < 0 || value > MAX_SCORE) {
    throw invalid(`matchScore must be a whole number from 0 to ${MAX_SCORE}`);
  }
  return value;
}

module.exports = {
  CATEGORY,
  PAGE_SIZE,
  MASTER,
  signedIn,
  failure,
  invalid,
  objectIdParam,
  optionalStringParam,
  pageParam,
  categoryParam,
  chapterParam,
  wordPositionsParam,
  scoreParam,
};
